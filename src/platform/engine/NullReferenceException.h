#pragma once
// Raised when an operation is given no object where it needs one.
#include <stdexcept>
#include <string>

namespace Engine {

class NullReferenceException : public std::runtime_error {
public:
    NullReferenceException() : std::runtime_error("Object reference not set to an instance of an object") {}
    explicit NullReferenceException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace Engine

#pragma once
// Raised when an operation is given no object where it needs one.
#include <stdexcept>
#include <string>

namespace Engine {

class NullObjectError : public std::runtime_error {
public:
    NullObjectError() : std::runtime_error("a required object is nil") {}
    explicit NullObjectError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace Engine

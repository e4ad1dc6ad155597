#pragma once
// An error that carries the stack where it was raised (a script error's traceback, say).
// The loop logs that stack with the exception.
#include <stdexcept>
#include <string>

namespace Engine {

class TracedError : public std::runtime_error {
public:
    TracedError(const std::string& message, std::string stack)
        : std::runtime_error(message), _stack(std::move(stack)) {}
    const std::string& traceback() const { return _stack; }

private:
    std::string _stack;
};

}  // namespace Engine

#pragma once
// The error of the shared-array views.
#include <stdexcept>

class LuaAdapterException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

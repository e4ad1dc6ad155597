#pragma once
// Absence tests: null pointers, smart pointers and callbacks, empty optionals. Any other value
// is present.
#include <optional>

class ClassExtention {
public:
    template <class T>
    static bool IsNull(const T& x) {
        if constexpr (requires { x == std::nullopt; }) return x == std::nullopt;
        else if constexpr (requires { x == nullptr; }) return x == nullptr;
        else return false;
    }
    template <class T>
    static bool IsNotNull(const T& x) {
        return !IsNull(x);
    }
};

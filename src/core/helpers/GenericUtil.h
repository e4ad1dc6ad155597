#pragma once
// Type names and default values for host code.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace GenericUtilDetail {
std::string Demangle(const char* mangled);
}

class GenericUtil {
public:
    // The full name of T: fixed-width names for the integer types ("int32_t"), "float", "double",
    // "bool", "std::string"; otherwise the demangled C++ name.
    template <class T>
    static std::string GetTypeName() {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, std::string>) return "std::string";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, double>) return "double";
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 8 && !std::is_same_v<T, char> &&
                           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                           !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
            return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8) + "_t";
        else return GenericUtilDetail::Demangle(typeid(T).name());
    }
};

class TypeEx {
public:
    // A value-initialised T: zero for numbers, empty for pointers (the "nothing" of reference types).
    template <class T>
    static T DefaultForType() {
        return T{};
    }
};

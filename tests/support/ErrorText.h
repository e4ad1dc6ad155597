#pragma once
// The message of the exception a call throws.
#include <exception>
#include <string>

// "<no error>" when f throws nothing.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

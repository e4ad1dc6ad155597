#pragma once
// Argument checks of the socket library. Each check has a form with a note, which is appended
// to the message in square brackets; a null note is itself an argument-null error. Equality is
// object identity.
#include <string>
#include <string_view>

#include "net/NetError.h"

namespace Tavrel {

class AssertThat {
public:
    static void IsTrue(bool value);
    static void IsTrue(bool value, const char* info);
    static void IsFalse(bool value);
    static void IsFalse(bool value, const char* info);
    static void AreEqual(const void* a, const void* b);
    static void AreEqual(const void* a, const void* b, const char* info);
    static void AreNotEqual(const void* a, const void* b);
    static void AreNotEqual(const void* a, const void* b, const char* info);
    static void IsNotNull(const void* value);
    static void IsNotNull(const void* value, const char* info);
    static void IsNull(const void* value);
    static void IsNull(const void* value, const char* info);
    // A null pointer is a null string.
    static void IsNotNullOrEmpty(const std::string* value);
    static void IsNotNullOrEmpty(const std::string* value, const char* info);
    static void IsNotNullOrEmpty(std::string_view value);
    static void IsNotNullOrEmpty(std::string_view value, const char* info);
    static void IsNullOrEmpty(const std::string* value);
    static void IsNullOrEmpty(const std::string* value, const char* info);
    [[noreturn]] static void Fail(const std::string& text);
};

}  // namespace Tavrel

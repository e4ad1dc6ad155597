/*
 * Turns conditions on arguments into exceptions. The public checks reduce their arguments to one
 * bool and hand it with a fixed message to Check, which throws Error, or to CheckNotNull, which
 * throws ArgumentNullError; Fail throws directly. A check that holds returns with no effect.
 */
#include "net/AssertThat.h"

namespace Tavrel {
namespace {

// The null test comes first because appending a null char pointer to a std::string is undefined.
// The message "args is null" with the note "host" gives "args is null[host]".
std::string WithNote(const char* message, const char* info) {
    if (info == nullptr) throw ArgumentNullError("info is null");
    return std::string(message) + "[" + info + "]";
}

void Check(bool ok, const char* message) {
    if (!ok) throw Error(message);
}
void Check(bool ok, const char* message, const char* info) {
    // Built before ok is looked at, so a null note throws even when the condition holds, and a
    // passing call still pays for the string.
    std::string text = WithNote(message, info);
    if (!ok) throw Error(text);
}
void CheckNotNull(bool ok, const char* message) {
    if (!ok) throw ArgumentNullError(message);
}
void CheckNotNull(bool ok, const char* message, const char* info) {
    std::string text = WithNote(message, info);
    if (!ok) throw ArgumentNullError(text);
}

}  // namespace

void AssertThat::IsTrue(bool value) { Check(value, "args is false"); }
void AssertThat::IsTrue(bool value, const char* info) { Check(value, "args is false", info); }
void AssertThat::IsFalse(bool value) { Check(!value, "args is true"); }
void AssertThat::IsFalse(bool value, const char* info) { Check(!value, "args is true", info); }
// Compares addresses, so two null pointers count as equal.
void AssertThat::AreEqual(const void* a, const void* b) { Check(a == b, "they are not equal"); }
void AssertThat::AreEqual(const void* a, const void* b, const char* info) { Check(a == b, "they are not equal", info); }
void AssertThat::AreNotEqual(const void* a, const void* b) { Check(a != b, "they are equal"); }
void AssertThat::AreNotEqual(const void* a, const void* b, const char* info) { Check(a != b, "they are equal", info); }
void AssertThat::IsNotNull(const void* value) { CheckNotNull(value != nullptr, "args is null"); }
void AssertThat::IsNotNull(const void* value, const char* info) { CheckNotNull(value != nullptr, "args is null", info); }
// Goes through Check, so a failure here is a plain Error, unlike IsNotNull.
void AssertThat::IsNull(const void* value) { Check(value == nullptr, "args is not null"); }
void AssertThat::IsNull(const void* value, const char* info) { Check(value == nullptr, "args is not null", info); }
void AssertThat::IsNotNullOrEmpty(const std::string* value) {
    // The null test must stay on the left: short-circuiting keeps a null pointer from being
    // dereferenced.
    Check(value != nullptr && !value->empty(), "string is null or empty");
}
void AssertThat::IsNotNullOrEmpty(const std::string* value, const char* info) {
    Check(value != nullptr && !value->empty(), "string is null or empty", info);
}
void AssertThat::IsNotNullOrEmpty(std::string_view value) { Check(!value.empty(), "string is null or empty"); }
void AssertThat::IsNotNullOrEmpty(std::string_view value, const char* info) {
    Check(!value.empty(), "string is null or empty", info);
}
void AssertThat::IsNullOrEmpty(const std::string* value) {
    Check(value == nullptr || value->empty(), "args is not null or empty");
}
void AssertThat::IsNullOrEmpty(const std::string* value, const char* info) {
    Check(value == nullptr || value->empty(), "args is not null or empty", info);
}
void AssertThat::Fail(const std::string& text) { throw Error(text); }

}  // namespace Tavrel

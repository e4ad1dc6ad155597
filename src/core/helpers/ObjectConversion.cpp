/*
 * Parses numbers and booleans from text by fixed rules that do not depend on the locale. Each
 * parser trims the text, checks its form by hand and leaves the numeric value to std::from_chars.
 * Floats first pass through FloatDigits, which rewrites them into a form from_chars accepts, while
 * integers are returned as a sign and a magnitude. Failures are raised as ConversionException, the
 * one type that callers such as JorvaneExtensions catch.
 */
#include "core/helpers/ObjectConversion.h"

#include <charconv>
#include <system_error>

namespace ObjectConversion {
namespace {

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the ASCII letters are folded; other bytes have to match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

[[noreturn]] void ThrowBadText(std::string_view text, const std::string& typeName) {
    throw ConversionException("'" + std::string(text) + "' is not a valid " + typeName);
}

// The sign and the digits of a float text with the group separators taken out; throws when
// the text is not a float. Special values are returned through `special`.
std::string FloatDigits(std::string_view text, const std::string& typeName, bool& special, double& specialValue) {
    // Parsing works on the trimmed view, while the error messages below quote the text as it was
    // passed in.
    std::string_view s = Trim(text);
    special = false;
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (EqualsNoCase(body, "Infinity")) {
        special = true;
        specialValue = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return {};
    }
    // A sign before NaN is accepted and has no effect.
    if (EqualsNoCase(body, "NaN")) {
        special = true;
        specialValue = std::numeric_limits<double>::quiet_NaN();
        return {};
    }
    // digits [, digits]* [. digits] [e [sign] digits], at least one mantissa digit.
    std::string out = negative ? "-" : "";
    size_t i = 0;
    int mantissaDigits = 0;
    // A comma is skipped once a digit has been read, and the size of the groups is not checked:
    // "1,234" gives 1234 and "1,2,3" gives 123. A leading comma stops the loop at once, so ",5"
    // fails for want of a mantissa digit.
    while (i < body.size() && (IsDigit(body[i]) || (body[i] == ',' && mantissaDigits > 0))) {
        if (body[i] != ',') {
            out += body[i];
            ++mantissaDigits;
        }
        ++i;
    }
    // Digits are optional on either side of the point as long as one side has some: ".5" and "5."
    // pass, "." does not.
    if (i < body.size() && body[i] == '.') {
        out += '.';
        ++i;
        while (i < body.size() && IsDigit(body[i])) {
            out += body[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) ThrowBadText(text, typeName);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) out += body[i++];
        size_t start = i;
        while (i < body.size() && IsDigit(body[i])) out += body[i++];
        if (i == start) ThrowBadText(text, typeName);
    }
    // Whatever is left over makes the text invalid, such as the letters of "12abc" or the comma in
    // "1.5,0".
    if (i != body.size()) ThrowBadText(text, typeName);
    return out;
}

// Parses straight into T, so a float is rounded once and not by way of a double.
template <class T>
T ParseFloating(std::string_view text) {
    auto name = GenericUtil::GetTypeName<T>();
    bool special;
    double specialValue;
    std::string digits = FloatDigits(text, name, special, specialValue);
    if (special) return static_cast<T>(specialValue);
    T v{};
    // from_chars does not accept a leading plus sign, which FloatDigits has already dropped; a
    // minus sign is kept in the digits.
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
    // A well-formed number too large for T gets its own message: "1e39" is out of range as a float
    // but parses as a double.
    if (r.ec == std::errc::result_out_of_range) ThrowOutOfRange(std::string(Trim(text)), name);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) ThrowBadText(text, name);
    return v;
}

}  // namespace

// Returns a view into the caller's text, so it lives no longer than that text. A text of nothing
// but spaces gives an empty view.
std::string_view Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// "-5" gives magnitude 5 with negative set. Only the magnitude's own type limits the value here,
// so a narrower target needs a further range check on the result.
IntegerText ReadInteger(std::string_view text, const std::string& typeName) {
    std::string_view s = Trim(text);
    IntegerText n{0, false};
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        n.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) ThrowBadText(text, typeName);
    // Checking each character first rejects a second sign, as in "+-5", and also group commas,
    // which the float parser would accept.
    for (char c : s)
        if (!IsDigit(c)) ThrowBadText(text, typeName);
    auto r = std::from_chars(s.data(), s.data() + s.size(), n.magnitude);
    if (r.ec == std::errc::result_out_of_range) ThrowOutOfRange(std::string(Trim(text)), typeName);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) ThrowBadText(text, typeName);
    return n;
}

float ParseSingle(std::string_view text) { return ParseFloating<float>(text); }
double ParseDouble(std::string_view text) { return ParseFloating<double>(text); }

// Only the two words are accepted, in any letter case; "1" and "0" are errors.
bool ParseBoolean(std::string_view text) {
    std::string_view s = Trim(text);
    if (EqualsNoCase(s, "True")) return true;
    if (EqualsNoCase(s, "False")) return false;
    ThrowBadText(text, "bool");
}

void ThrowOutOfRange(const std::string& shown, const std::string& typeName) {
    throw ConversionException(shown + " is outside the range of " + typeName);
}

void ThrowNil(const std::string& typeName) { throw ConversionException("cannot convert nil to " + typeName); }

}  // namespace ObjectConversion

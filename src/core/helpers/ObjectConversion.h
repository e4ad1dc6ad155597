#pragma once
// The platform's conversions of texts and loosely typed values, with invariant rules: "." is
// the decimal point, white space around the text and one leading sign are accepted, integers
// take decimal digits only, floats also a fraction, an exponent, "Infinity" and "NaN", and ","
// between the digits before the point. Numbers convert to integers rounding half to even.
// Every failure (bad text, out of range, nil to a number) throws ConversionException.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/helpers/GenericUtil.h"
#include "platform/engine/StringFormat.h"

class ConversionException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ObjectConversion {

// The text without the white space around it (tab, line feed, vertical tab, form feed,
// carriage return, space).
std::string_view Trim(std::string_view text);

// The magnitude and sign of an integer text; throws for anything else (overflow of 64 bits too).
struct IntegerText {
    uint64_t magnitude;
    bool negative;
};
IntegerText ReadInteger(std::string_view text, const std::string& typeName);

float ParseSingle(std::string_view text);
double ParseDouble(std::string_view text);
bool ParseBoolean(std::string_view text);  // "True" or "False", any case

[[noreturn]] void ThrowOutOfRange(const std::string& shown, const std::string& typeName);
[[noreturn]] void ThrowNil(const std::string& typeName);

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
T ParseInteger(std::string_view text) {
    auto name = GenericUtil::GetTypeName<T>();
    IntegerText n = ReadInteger(text, name);
    if (n.negative) {
        if (n.magnitude == 0) return 0;
        if constexpr (std::is_unsigned_v<T>) ThrowOutOfRange(std::string(Trim(text)), name);
        else {
            auto limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (n.magnitude > limit) ThrowOutOfRange(std::string(Trim(text)), name);
            return static_cast<T>(-static_cast<int64_t>(n.magnitude - 1) - 1);
        }
    }
    if (n.magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        ThrowOutOfRange(std::string(Trim(text)), name);
    return static_cast<T>(n.magnitude);
}

// A number rounded half to even, when it lies within T.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
T RoundToInteger(double v) {
    auto name = GenericUtil::GetTypeName<T>();
    if (!std::isfinite(v)) ThrowOutOfRange(Engine::DoubleToString(v), name);
    double r = std::nearbyint(v);  // the default rounding mode: half to even
    // Bounds as exact doubles: min is -2^k (or 0), max + 1 is 2^k.
    double lo = static_cast<double>(std::numeric_limits<T>::min());
    double hiExclusive = 2.0 * (static_cast<double>(std::numeric_limits<T>::max() / 2) + 1.0);
    if (r < lo || r >= hiExclusive) ThrowOutOfRange(Engine::DoubleToString(v), name);
    return static_cast<T>(r);
}

// The value converted to T (bool, an integer type, float, double or std::string).
template <class T>
T ChangeType(const Engine::FormatArg& value) {
    const auto& v = value.value();
    if constexpr (std::is_same_v<T, std::string>) {
        if (std::holds_alternative<std::monostate>(v)) return {};
        return value.ToString();
    } else {
        auto name = GenericUtil::GetTypeName<T>();
        if (std::holds_alternative<std::monostate>(v)) ThrowNil(name);
        if (auto* s = std::get_if<std::string>(&v)) {
            if constexpr (std::is_same_v<T, bool>) return ParseBoolean(*s);
            else if constexpr (std::is_same_v<T, float>) return ParseSingle(*s);
            else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(ParseDouble(*s));
            else return ParseInteger<T>(*s);
        }
        if (auto* b = std::get_if<bool>(&v)) return static_cast<T>(*b ? 1 : 0);
        if (auto* i = std::get_if<int64_t>(&v)) {
            if constexpr (std::is_same_v<T, bool>) return *i != 0;
            else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(*i);
            else {
                bool fits = std::is_signed_v<T>
                                ? (*i >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                   (sizeof(T) >= 8 || *i <= static_cast<int64_t>(std::numeric_limits<T>::max())))
                                : (*i >= 0 && (sizeof(T) >= 8 ||
                                               static_cast<uint64_t>(*i) <= std::numeric_limits<T>::max()));
                if (!fits) ThrowOutOfRange(std::to_string(*i), name);
                return static_cast<T>(*i);
            }
        }
        double d = std::holds_alternative<float>(v) ? static_cast<double>(std::get<float>(v)) : std::get<double>(v);
        if constexpr (std::is_same_v<T, bool>) return d != 0;  // NaN is true
        else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(d);
        else return RoundToInteger<T>(d);
    }
}

}  // namespace ObjectConversion

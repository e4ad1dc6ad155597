/*
 * Wraps one float and gives it a total order. Arithmetic works on the float and passes through
 * checkMax; comparisons convert both sides with ToRaw and compare integers. Two different floats
 * can therefore be equal as FP, and code that needs the exact float must read _floatValue.
 */
#pragma once
// The physics package's scalar: one float with fixed rules. Arithmetic is float arithmetic
// clamped from above at MaxValue; equality, ordering, sign and hashing use the serialised form
// (the value times 2^32, truncated toward zero, saturating at the 64-bit limits).
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string>

namespace Quendal {

struct FP {
    float _floatValue = 0.0f;

    // Serialised-form constants.
    static constexpr int64_t ONE = 4294967296LL;
    // The raw constants are the number times 4294967296, so 0.5 becomes 2147483648. They are plain
    // integers and must go through FromRaw to become an FP; the converting constructor would take
    // them as huge numbers.
    static constexpr int64_t HALF = 2147483648LL;
    static constexpr int64_t TEN = 42949672960LL;
    static constexpr int64_t PI = 13493037704LL;
    static constexpr int64_t PI_OVER_2 = 6746518852LL;
    static constexpr int64_t PI_TIMES_2 = 26986075409LL;
    static constexpr int64_t LN2 = 2977044471LL;
    // 31 times 2^32, the serialised form of Log2Max.
    static constexpr int64_t LOG2MAX = 133143986176LL;
    static constexpr int64_t LOG2MIN = -137438953472LL;
    static constexpr int64_t MAX_VALUE = INT64_MAX;
    static constexpr int64_t MIN_VALUE = INT64_MIN;
    static constexpr int NUM_BITS = 64;
    static constexpr int FRACTIONAL_PLACES = 32;

    static const FP MaxValue, MinValue, One, Two, Three, Four, Ten, Half, Const_1000, Zero;
    static const FP PositiveInfinity, NegativeInfinity, NaN;
    static const FP EN1, EN2, EN3, EN4, EN5, EN6, EN7, EN8;
    static const FP Epsilon, Pi, PiOver2, PiTimes2, PiInv, PiOver2Inv, Deg2Rad, Rad2Deg;
    static const FP LutInterval, Log2Max, Log2Min, Ln2, Precision;

    constexpr FP() = default;
    // The numeric constructors are implicit so that literals can stand in FP expressions. The
    // conversions back are explicit, which keeps mixed expressions from being ambiguous. No
    // constructor clamps, so a value above MaxValue can be stored this way.
    constexpr FP(float v) : _floatValue(v) {}
    constexpr FP(double v) : _floatValue(static_cast<float>(v)) {}
    // Any integer is taken as a number, never as a serialised value (use FromRaw for that).
    template <std::integral T>
    constexpr FP(T v) : _floatValue(static_cast<float>(v)) {}

    // The value of a serialised form: the integer as the nearest float, times 2^-32.
    static FP FromRaw(int64_t raw) { return FP(static_cast<float>(raw) * 2.3283064365386963e-10f); }
    static FP FromFloat(float f) { return FP(f); }
    static float ToFloat(FP v) { return v._floatValue; }
    static int ToInt(FP v) { return v.AsInt(); }

    // Truncated toward zero, saturating, NaN as 0.
    [[gnu::always_inline]] static int64_t ToRaw(float v) {
        // NaN is the one value that differs from itself. It must leave here, as converting it to
        // an integer is undefined.
        if (v != v) return 0;
        double d = static_cast<double>(v) * 4294967296.0;  // exact: a power of two
        // The limits are tested before the cast because converting an out-of-range double is
        // undefined. 2^63 itself does not fit, hence >=. In range, 1.5 becomes 6442450944.
        if (d >= 9223372036854775808.0) return INT64_MAX;
        if (d <= -9223372036854775808.0) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    int64_t _serializedValue() const { return ToRaw(_floatValue); }
    void _serializedValue(int64_t raw) { *this = FromRaw(raw); }
    int64_t RawValue() const { return ToRaw(_floatValue); }

    float AsFloat() const { return _floatValue; }
    double AsDouble() const { return _floatValue; }
    // The shift rounds down, unlike a float cast: -1.5 is -6442450944 in raw form and yields -2,
    // not -1. AsInt and the integer conversions behave the same way.
    int64_t AsLong() const { return RawValue() >> 32; }
    int AsInt() const { return static_cast<int>(RawValue() >> 32); }
    double AsDecimal() const { return _floatValue; }
    explicit operator float() const { return _floatValue; }
    explicit operator double() const { return _floatValue; }
    explicit operator int64_t() const { return AsLong(); }
    explicit operator int() const { return AsInt(); }

    void Set(FP v) { _floatValue = v._floatValue; }
    void Set(float v) { _floatValue = v; }
    // Flips the sign without the clamp that the unary minus operator applies.
    void Negate() { _floatValue = -_floatValue; }
    static void Negate(FP v, FP& result) { result = FP(-v._floatValue); }

    // A float above MaxValue becomes MaxValue; anything else (NaN included) passes.
    static float checkMax(float f) { return f > 2142823424.0f ? 2142823424.0f : f; }

    // The clamp works on the upper side alone: MaxValue + MaxValue stays at MaxValue, but MinValue
    // + MinValue becomes -4294967296. The Overflow functions and the operators end in these same
    // three functions, so they share this behaviour.
    static FP FastAdd(FP a, FP b) { return FP(checkMax(a._floatValue + b._floatValue)); }
    static FP FastSub(FP a, FP b) { return FP(checkMax(a._floatValue - b._floatValue)); }
    static FP FastMul(FP a, FP b) { return FP(checkMax(a._floatValue * b._floatValue)); }
    static FP OverflowAdd(FP a, FP b) { return FastAdd(a, b); }
    static FP OverflowSub(FP a, FP b) { return FastSub(a, b); }
    static FP OverflowMul(FP a, FP b) { return FastMul(a, b); }
    static void FastAdd(FP a, FP b, FP& r) { r = FastAdd(a, b); }
    static void FastSub(FP a, FP b, FP& r) { r = FastSub(a, b); }
    static void FastMul(FP a, FP b, FP& r) { r = FastMul(a, b); }
    static void OverflowAdd(FP a, FP b, FP& r) { r = FastAdd(a, b); }
    static void OverflowSub(FP a, FP b, FP& r) { r = FastSub(a, b); }
    static void OverflowMul(FP a, FP b, FP& r) { r = FastMul(a, b); }
    static FP Div(FP x, FP y);
    static void FastDiv(FP x, FP y, FP& r) { r = Div(x, y); }
    // The result takes the sign of x: -5 mod 3 is -2. A zero y gives NaN, unlike Div.
    static FP FastMod(FP x, FP y) { return FP(std::fmod(x._floatValue, y._floatValue)); }

    friend FP operator+(FP a, FP b) { return FastAdd(a, b); }
    friend FP operator-(FP a, FP b) { return FastSub(a, b); }
    friend FP operator*(FP a, FP b) { return FastMul(a, b); }
    friend FP operator/(FP a, FP b) { return Div(a, b); }
    friend FP operator%(FP a, FP b) { return FastMod(a, b); }
    // Negating MinValue gives 2147483648, which is clamped to 2142823424, so negating twice does
    // not return to MinValue.
    FP operator-() const { return FP(checkMax(-_floatValue)); }
    FP& operator+=(FP b) { return *this = *this + b; }
    FP& operator-=(FP b) { return *this = *this - b; }
    FP& operator*=(FP b) { return *this = *this * b; }
    FP& operator/=(FP b) { return *this = *this / b; }

    // Differences below the serialised step vanish: 1e-10 equals 0, and so does NaN. Values of
    // 2^31 and above all saturate and compare equal.
    friend bool operator==(FP a, FP b) { return a.RawValue() == b.RawValue(); }
    friend bool operator!=(FP a, FP b) { return a.RawValue() != b.RawValue(); }
    // Integer comparison gives a consistent order even with NaN, which sorts as 0, so FP can serve
    // as a sort key.
    friend bool operator<(FP a, FP b) { return a.RawValue() < b.RawValue(); }
    friend bool operator>(FP a, FP b) { return a.RawValue() > b.RawValue(); }
    friend bool operator<=(FP a, FP b) { return a.RawValue() <= b.RawValue(); }
    friend bool operator>=(FP a, FP b) { return a.RawValue() >= b.RawValue(); }
    bool Equals(FP other) const { return *this == other; }
    int CompareTo(FP other) const;
    // Built from the same integer as ==, so equal values have equal hashes.
    int GetHashCode() const;

    static int Sign(FP v);
    static bool IsNaN(FP v);
    static bool IsInfinity(FP v);
    static FP Abs(FP v);
    static FP FastAbs(FP v) { return Abs(v); }
    static FP Floor(FP v) { return FP(std::floor(v._floatValue)); }
    static FP Ceiling(FP v) { return FP(std::ceil(v._floatValue)); }
    static FP Round(FP v);
    // A negative input gives a float NaN, which then compares equal to zero.
    static FP Sqrt(FP v) { return FP(std::sqrt(v._floatValue)); }
    static FP Sin(FP v) { return FP(std::sin(v._floatValue)); }
    static FP Cos(FP v) { return FP(std::cos(v._floatValue)); }
    static FP Tan(FP v) { return FP(std::tan(v._floatValue)); }
    static FP Asin(FP v) { return FP(std::asin(v._floatValue)); }
    static FP Acos(FP v) { return FP(std::acos(v._floatValue)); }
    static FP Atan(FP v) { return FP(std::atan(v._floatValue)); }
    static FP Atan2(FP y, FP x) { return FP(std::atan2(y._floatValue, x._floatValue)); }
    static FP FastSin(FP v) { return Sin(v); }
    static FP FastCos(FP v) { return Cos(v); }

    // The serialised value as a decimal integer ("4294967296" for 1).
    std::string ToString() const;
    // The float with a numeric format ("F2", "0.00", ...).
    std::string ToString(const std::string& format) const;
};

// The constants are defined after the struct because FP is incomplete inside its own body. This
// limit lies below 2^31, so its serialised form does not saturate.
inline constexpr FP FP::MaxValue{2142823424.0f};
inline constexpr FP FP::MinValue{-2147483648.0f};
inline constexpr FP FP::One{1.0f};
inline constexpr FP FP::Two{2.0f};
inline constexpr FP FP::Three{3.0f};
inline constexpr FP FP::Four{4.0f};
inline constexpr FP FP::Ten{10.0f};
inline constexpr FP FP::Half{0.5f};
inline constexpr FP FP::Const_1000{1000.0f};
inline constexpr FP FP::Zero{0.0f};
// The same number as MaxValue, so the two compare equal. It is an ordinary finite float, not the
// IEEE infinity.
inline constexpr FP FP::PositiveInfinity{2142823424.0f};
inline constexpr FP FP::NegativeInfinity{-2147483648.0f};
// Also an ordinary number, equal to MinValue and NegativeInfinity. A float NaN is a different
// thing and serialises to 0.
inline constexpr FP FP::NaN{-2147483648.0f};
inline constexpr FP FP::EN1{1.0f / 10.0f};
inline constexpr FP FP::EN2{1.0f / 100.0f};
inline constexpr FP FP::EN3{1.0f / 1000.0f};
inline constexpr FP FP::EN4{1.0f / 10000.0f};
inline constexpr FP FP::EN5{1.0f / 100000.0f};
inline constexpr FP FP::EN6{1.0f / 1000000.0f};
inline constexpr FP FP::EN7{1.0f / 10000000.0f};
inline constexpr FP FP::EN8{1.0f / 100000000.0f};
// This is 2^-23, or 512 in serialised form, so it is well above the smallest step that comparisons
// can see.
inline constexpr FP FP::Epsilon{1.1920929e-07f};
inline constexpr FP FP::Pi{3.14159274f};
inline constexpr FP FP::PiOver2{1.57079637f};
inline constexpr FP FP::PiTimes2{6.28318548f};
inline constexpr FP FP::PiInv{0.318309873f};
inline constexpr FP FP::PiOver2Inv{0.636619747f};
inline constexpr FP FP::Deg2Rad{3.14159274f / 180.0f};
inline constexpr FP FP::Rad2Deg{180.0f / 3.14159274f};
inline constexpr FP FP::LutInterval{205886.0f / 1.57079637f};
inline constexpr FP FP::Log2Max{31.0f};
inline constexpr FP FP::Log2Min{-32.0f};
inline constexpr FP FP::Ln2{0.693147182f};
// 2^-32, the value of the serialised integer 1.
inline constexpr FP FP::Precision{2.3283064365386963e-10f};

// Fails the build if a field or padding makes the scalar larger than one float.
static_assert(sizeof(FP) == 4);

}  // namespace Quendal

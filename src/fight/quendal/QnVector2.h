/*
 * Declares a two-component value type with three ways to read and write a component: as an FP, as
 * a float and as a 64-bit raw value. Arithmetic lives in the operators, and the named static
 * functions forward to them, many in two forms, one returning the value and one storing it in a
 * last reference parameter. Lengths all lead back to DistanceSquared measured from zero. The size
 * is pinned at the end of the file, so the two components are the whole of its state.
 */
#pragma once
// The package's 2D vector of two FP; every operation follows the FP rules.
#include <string>

#include "fight/quendal/FP.h"

namespace Quendal {

// Holds no cached length or angle, so x and y can be changed at will and every query sees the new
// values.
struct QnVector2 {
    FP x;
    FP y;

    // Defined after the struct, once the type is complete, which a constexpr object of its own
    // type requires.
    static const QnVector2 zero, one, right, left, up, down;

    constexpr QnVector2() = default;
    constexpr QnVector2(FP x_, FP y_) : x(x_), y(y_) {}
    // Explicit, so that passing one FP where a vector is expected fails to compile instead of
    // filling both axes.
    constexpr explicit QnVector2(FP value) : x(value), y(value) {}

    float xNumber() const { return x._floatValue; }
    float yNumber() const { return y._floatValue; }
    // The raw value is the serialised form, not the number itself; pass it back only through the
    // overloads that take an int64_t or through SetSerializedValue.
    int64_t xSerializedValue() const { return x.RawValue(); }
    int64_t ySerializedValue() const { return y.RawValue(); }
    void xSerializedValue(int64_t raw) { x = FP::FromRaw(raw); }
    void ySerializedValue(int64_t raw) { y = FP::FromRaw(raw); }

    void Set(FP x_, FP y_) { x = x_; y = y_; }
    void Set(const QnVector2& v) { *this = v; }
    // Converts each float through the FP constructor, whereas SetSerializedValue takes raw values.
    // Mixing up the two compiles, because the arguments convert implicitly, but stores other
    // numbers.
    void SetNumber(float x_, float y_) { x = FP(x_); y = FP(y_); }
    void SetSerializedValue(int64_t rx, int64_t ry) { x = FP::FromRaw(rx); y = FP::FromRaw(ry); }

    friend QnVector2 operator+(const QnVector2& a, const QnVector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend QnVector2 operator-(const QnVector2& a, const QnVector2& b) { return {a.x - b.x, a.y - b.y}; }
    QnVector2 operator-() const { return {-x, -y}; }
    // Scaling and the dot product share `*`; the type of the operands decides, so a * b * c is c
    // scaled by the dot product of a and b.
    friend QnVector2 operator*(const QnVector2& v, FP s) { return {v.x * s, v.y * s}; }
    friend QnVector2 operator*(FP s, const QnVector2& v) { return {v.x * s, v.y * s}; }
    // The dot product.
    friend FP operator*(const QnVector2& a, const QnVector2& b) { return a.x * b.x + a.y * b.y; }
    // Divides axis by axis, so it does not undo `*` between two vectors, which yields a single
    // number: (6, 8) / (2, 4) is (3, 2).
    friend QnVector2 operator/(const QnVector2& a, const QnVector2& b) { return {a.x / b.x, a.y / b.y}; }
    // Multiplies by 1 / divider (a zero divider multiplies by MaxValue).
    friend QnVector2 operator/(const QnVector2& v, FP divider) {
        // One division serves both axes. The extra rounding in the factor can make the result
        // differ slightly from dividing each component directly.
        FP factor = FP::One / divider;
        return {v.x * factor, v.y * factor};
    }
    // The compound operators compute the whole right side before assigning, so an operand may be
    // the vector itself, as in v += v.
    QnVector2& operator+=(const QnVector2& b) { return *this = *this + b; }
    QnVector2& operator-=(const QnVector2& b) { return *this = *this - b; }
    QnVector2& operator*=(FP s) { return *this = *this * s; }
    // Exact on both components, with no tolerance; IsZero does allow one, so a vector can pass
    // IsZero and still differ from zero.
    friend bool operator==(const QnVector2& a, const QnVector2& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const QnVector2& a, const QnVector2& b) { return !(a == b); }

    static QnVector2 Add(const QnVector2& a, const QnVector2& b) { return a + b; }
    // The value is finished before r is written, so r may be one of the operands. The same holds
    // for the other inline overloads with a result parameter.
    static void Add(const QnVector2& a, const QnVector2& b, QnVector2& r) { r = a + b; }
    static QnVector2 Sub(const QnVector2& a, const QnVector2& b) { return a - b; }
    static QnVector2 Subtract(const QnVector2& a, const QnVector2& b) { return a - b; }
    static void Subtract(const QnVector2& a, const QnVector2& b, QnVector2& r) { r = a - b; }
    static QnVector2 Multiply(const QnVector2& v, FP s) { return v * s; }
    static void Multiply(const QnVector2& v, FP s, QnVector2& r) { r = v * s; }
    static QnVector2 Divide(const QnVector2& v, FP divider) { return v / divider; }
    static void Divide(const QnVector2& v, FP divider, QnVector2& r) { r = v / divider; }
    static QnVector2 Negate(const QnVector2& v) { return -v; }
    static void Negate(const QnVector2& v, QnVector2& r) { r = -v; }
    // Changes this vector in place; the static Scale of two vectors returns the product and leaves
    // both alone.
    void Scale(const QnVector2& other) { x = x * other.x; y = y * other.y; }
    void Scale(FP s) { x = x * s; y = y * s; }
    static QnVector2 Scale(const QnVector2& a, const QnVector2& b) { return {a.x * b.x, a.y * b.y}; }
    static QnVector2 Abs(const QnVector2& v) { return {FP::Abs(v.x), FP::Abs(v.y)}; }
    static QnVector2 Min(const QnVector2& a, const QnVector2& b);
    static QnVector2 Max(const QnVector2& a, const QnVector2& b);
    static QnVector2 Clamp(const QnVector2& v, const QnVector2& min, const QnVector2& max);

    static FP Dot(const QnVector2& a, const QnVector2& b) { return a * b; }
    static void Dot(const QnVector2& a, const QnVector2& b, FP& r) { r = a * b; }
    FP magnitude() const;
    FP sqrMagnitude() const { return LengthSquared(); }
    FP Length() const { return magnitude(); }
    void Length(FP& result) const;  // stored through the serialised value
    // The distance from the origin, squared. It takes no root, which makes it the cheaper choice
    // for comparing lengths, provided the limit is squared too.
    FP LengthSquared() const { return DistanceSquared(*this, zero); }
    static FP Distance(const QnVector2& a, const QnVector2& b);
    // Stores the distance directly, without the raw-value round trip that Length(result) makes.
    static void Distance(const QnVector2& a, const QnVector2& b, FP& r) { r = Distance(a, b); }
    static FP DistanceSquared(const QnVector2& a, const QnVector2& b);
    static void DistanceSquared(const QnVector2& a, const QnVector2& b, FP& r) { r = DistanceSquared(a, b); }
    bool IsZero() const;

    // Changes this vector, while normalized() and the static forms leave their input alone.
    // Vectors below the length limit keep their value.
    void Normalize();
    static QnVector2 Normalize(const QnVector2& v);
    static void Normalize(const QnVector2& v, QnVector2& r) { r = Normalize(v); }
    QnVector2 normalized() const { return Normalize(*this); }
    static QnVector2 ClampMagnitude(const QnVector2& v, FP maxLength);

    static QnVector2 Lerp(const QnVector2& a, const QnVector2& b, FP amount);
    // Lerp is this with the amount held to 0 to 1; call this one directly to go beyond either end.
    static QnVector2 LerpUnclamped(const QnVector2& a, const QnVector2& b, FP amount);
    static QnVector2 SmoothStep(const QnVector2& a, const QnVector2& b, FP amount);
    static QnVector2 Hermite(const QnVector2& v1, const QnVector2& t1, const QnVector2& v2, const QnVector2& t2,
                             FP amount);
    static void Hermite(const QnVector2& v1, const QnVector2& t1, const QnVector2& v2, const QnVector2& t2,
                        FP amount, QnVector2& result);
    static QnVector2 CatmullRom(const QnVector2& v1, const QnVector2& v2, const QnVector2& v3, const QnVector2& v4,
                                FP amount);
    static QnVector2 Barycentric(const QnVector2& v1, const QnVector2& v2, const QnVector2& v3, FP amount1,
                                 FP amount2);
    static QnVector2 Reflect(const QnVector2& vector, const QnVector2& normal);

    // Degrees.
    static FP Angle(const QnVector2& a);
    // Stored through the raw value, as are the other Angle overload with a result and DirAngle.
    static void Angle(const QnVector2& a, FP& result);
    static FP Angle(const QnVector2& p1, const QnVector2& p2);
    static void Angle(const QnVector2& p1, const QnVector2& p2, FP& result);
    // The direction from point a to point b, not the angle between them as directions.
    static void DirAngle(const QnVector2& a, const QnVector2& b, FP& result);
    // deltaAngle is in degrees, as is the angle of FromPolarCoordinates.
    static QnVector2 Rotate(const QnVector2& a, FP deltaAngle);
    static QnVector2 FromPolarCoordinates(FP norm, FP angle);

    bool Equals(const QnVector2& other) const { return *this == other; }
    int GetHashCode() const;
    // "({0:f1}, {1:f1})"
    std::string ToString() const;
};

// The directions take x as right and y as up, matching the x and y axes of QnVector.
inline constexpr QnVector2 QnVector2::zero{FP(0.0f), FP(0.0f)};
inline constexpr QnVector2 QnVector2::one{FP(1.0f), FP(1.0f)};
inline constexpr QnVector2 QnVector2::right{FP(1.0f), FP(0.0f)};
inline constexpr QnVector2 QnVector2::left{FP(-1.0f), FP(0.0f)};
inline constexpr QnVector2 QnVector2::up{FP(0.0f), FP(1.0f)};
inline constexpr QnVector2 QnVector2::down{FP(0.0f), FP(-1.0f)};

// Two components of four bytes with no padding. Adding a field or a virtual function, or widening
// FP, stops the build here.
static_assert(sizeof(QnVector2) == 8);

}  // namespace Quendal

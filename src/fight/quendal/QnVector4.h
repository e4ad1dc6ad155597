/*
 * A value type with four components that mirrors the 3D vector, without a cross product or angles.
 * Short arithmetic is inline and the named functions forward to the operators; clamping, blending
 * and the matrix product are only declared. Lengths, dot products and comparisons count w like the
 * other three, so a point stored with w = 1 is longer than its 3D part.
 */
#pragma once
// 4-component vector over FP. `*` between two vectors is the dot product.
#include <string>
#include <utility>

#include "fight/quendal/FP.h"

namespace Quendal {

// Forward declarations are enough for the references and the return type used here, and they keep
// the two vector headers from including each other.
struct QnVector;
struct QnMatrix4x4;

struct QnVector4 {
    FP x, y, z, w;

    // Only declared here, since the type is still incomplete; the constexpr definitions follow the
    // struct.
    static const QnVector4 zero, one, MinValue, MaxValue;
    static const FP ZeroEpsilonSq;

    constexpr QnVector4() = default;
    constexpr QnVector4(FP x_, FP y_, FP z_, FP w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Fills w as well, so this is not a way to build a point or a direction. Explicit, to keep an
    // FP from converting silently.
    constexpr explicit QnVector4(FP v) : x(v), y(v), z(v), w(v) {}

    void Set(FP x_, FP y_, FP z_, FP w_) { x = x_; y = y_; z = z_; w = w_; }
    void MakeZero() { x = y = z = w = FP::Zero; }
    bool IsZero() const { return sqrMagnitude() == FP::Zero; }
    // Compares the squared length without a root, so ZeroEpsilonSq bounds the square and not the
    // length.
    bool IsNearlyZero() const { return sqrMagnitude() < ZeroEpsilonSq; }

    friend QnVector4 operator+(const QnVector4& a, const QnVector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend QnVector4 operator-(const QnVector4& a, const QnVector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    QnVector4 operator-() const { return {-x, -y, -z, -w}; }
    friend QnVector4 operator*(const QnVector4& v, FP s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
    // Forwards to the version with the scalar on the right, so both orders give the same result.
    friend QnVector4 operator*(FP s, const QnVector4& v) { return v * s; }
    // Gives one FP, not a vector; use Scale for the product component by component.
    friend FP operator*(const QnVector4& a, const QnVector4& b) { return Dot(a, b); }
    // Divides each component by s, whereas Normalize multiplies by one shared factor, so the two
    // can round differently.
    friend QnVector4 operator/(const QnVector4& v, FP s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
    friend bool operator==(const QnVector4& a, const QnVector4& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend bool operator!=(const QnVector4& a, const QnVector4& b) { return !(a == b); }

    FP sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    FP magnitude() const { return FP::Sqrt(sqrMagnitude()); }
    QnVector4 normalized() const { return Normalize(*this); }
    // Overwrites this vector, while the static form and normalized() return a new one. The static
    // call finishes before the assignment, so reading and writing the same object is no problem.
    void Normalize() { *this = Normalize(*this); }
    static QnVector4 Normalize(const QnVector4& v);

    static QnVector4 Abs(const QnVector4& v) { return {FP::Abs(v.x), FP::Abs(v.y), FP::Abs(v.z), FP::Abs(v.w)}; }
    static QnVector4 ClampMagnitude(const QnVector4& v, FP maxLength);
    void Scale(const QnVector4& o) { x = x * o.x; y = y * o.y; z = z * o.z; w = w * o.w; }
    static QnVector4 Scale(const QnVector4& a, const QnVector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static QnVector4 Lerp(const QnVector4& from, const QnVector4& to, FP percent);
    static QnVector4 Min(const QnVector4& a, const QnVector4& b);
    static QnVector4 Max(const QnVector4& a, const QnVector4& b);
    // Includes the difference in w; for two points with equal w this is the plain 3D distance.
    static FP Distance(const QnVector4& a, const QnVector4& b) { return (a - b).magnitude(); }
    // The vector as a row times the matrix.
    static QnVector4 Transform(const QnVector4& v, const QnMatrix4x4& m);
    static FP Dot(const QnVector4& a, const QnVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static QnVector4 Add(const QnVector4& a, const QnVector4& b) { return a + b; }
    static QnVector4 Divide(const QnVector4& v, FP s) { return v / s; }
    static QnVector4 Subtract(const QnVector4& a, const QnVector4& b) { return a - b; }
    static QnVector4 Negate(const QnVector4& v) { return -v; }
    static void Swap(QnVector4& a, QnVector4& b) { std::swap(a, b); }
    static QnVector4 Multiply(const QnVector4& v, FP s) { return v * s; }

    // Keeps x, y and z as they are and discards w.
    QnVector ToQnVector() const;
    std::string ToString() const;
};

inline constexpr QnVector4 QnVector4::zero{FP(0.0f), FP(0.0f), FP(0.0f), FP(0.0f)};
inline constexpr QnVector4 QnVector4::one{FP(1.0f), FP(1.0f), FP(1.0f), FP(1.0f)};
inline constexpr QnVector4 QnVector4::MinValue{FP::MinValue, FP::MinValue, FP::MinValue, FP::MinValue};
inline constexpr QnVector4 QnVector4::MaxValue{FP::MaxValue, FP::MaxValue, FP::MaxValue, FP::MaxValue};
// Used by IsNearlyZero as a limit on the squared length, so it must be compared with sqrMagnitude
// and not with magnitude.
inline constexpr FP QnVector4::ZeroEpsilonSq = FP::Epsilon;

}  // namespace Quendal

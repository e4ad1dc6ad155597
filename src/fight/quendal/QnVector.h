/*
 * A plain value type with three components, small enough that most of its arithmetic is written
 * inline here, while the longer operations are only declared. The operators, the named static
 * functions and the members are different spellings of the same arithmetic: Add calls `+`, `*`
 * between vectors calls Dot, normalized() calls the static Normalize. Nothing is cached, so
 * lengths are worked out again on each call and the components can be written freely.
 */
#pragma once
// 3D vector over FP. `*` between two vectors is the dot product, `%` the cross product.
#include <string>
#include <utility>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

// Declared only, since they appear here just as references and return types. QnVector2 is included
// in full because ToQnVector2 builds one inline.
struct QnMatrix;
struct QnVector4;

struct QnVector {
    FP x, y, z;

    // Declared here and defined below the struct, because a constexpr object of type QnVector
    // needs the complete type.
    static const QnVector zero, one, left, right, up, down, back, forward, MinValue, MaxValue;
    static const FP ZeroEpsilonSq;

    constexpr QnVector() = default;
    constexpr QnVector(FP x_, FP y_, FP z_) : x(x_), y(y_), z(z_) {}
    // Explicit, so that a lone FP never turns into a vector unnoticed in an expression that mixes
    // the two.
    constexpr explicit QnVector(FP xyz) : x(xyz), y(xyz), z(xyz) {}

    void Set(FP x_, FP y_, FP z_) { x = x_; y = y_; z = z_; }
    void Set(const QnVector& v) { *this = v; }
    void MakeZero() { x = y = z = FP::Zero; }
    bool IsZero() const { return sqrMagnitude() == FP::Zero; }
    // The bound applies to the squared length, so the length itself may reach the square root of
    // ZeroEpsilonSq.
    bool IsNearlyZero() const { return sqrMagnitude() < ZeroEpsilonSq; }

    friend QnVector operator+(const QnVector& a, const QnVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend QnVector operator-(const QnVector& a, const QnVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    QnVector operator-() const { return {-x, -y, -z}; }
    friend QnVector operator*(const QnVector& v, FP s) { return {v.x * s, v.y * s, v.z * s}; }
    friend QnVector operator*(FP s, const QnVector& v) { return {v.x * s, v.y * s, v.z * s}; }
    // The body finds Dot unqualified because a friend defined inside the struct is looked up in
    // its scope; moved outside, it would need QnVector::Dot.
    friend FP operator*(const QnVector& a, const QnVector& b) { return Dot(a, b); }
    // `%` has the same precedence as `*` and groups from the left, so a scalar triple product must
    // be written a * (b % c).
    friend QnVector operator%(const QnVector& a, const QnVector& b) { return Cross(a, b); }
    friend QnVector operator/(const QnVector& v, FP s) { return {v.x / s, v.y / s, v.z / s}; }
    // Exact comparison of the components with no tolerance; use IsNearlyZero on a difference when
    // rounding matters.
    friend bool operator==(const QnVector& a, const QnVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(const QnVector& a, const QnVector& b) { return !(a == b); }

    FP sqrMagnitude() const { return x * x + y * y + z * z; }
    FP magnitude() const { return FP::Sqrt(sqrMagnitude()); }
    QnVector normalized() const { return Normalize(*this); }
    void Normalize();
    static QnVector Normalize(const QnVector& v);
    // The result is complete before it is assigned, so r may be the same object as v.
    static void Normalize(const QnVector& v, QnVector& r) { r = Normalize(v); }

    static QnVector Abs(const QnVector& v) { return {FP::Abs(v.x), FP::Abs(v.y), FP::Abs(v.z)}; }
    static QnVector ClampMagnitude(const QnVector& v, FP maxLength);
    void Scale(const QnVector& other) { x = x * other.x; y = y * other.y; z = z * other.z; }
    static QnVector Scale(const QnVector& a, const QnVector& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static QnVector Lerp(const QnVector& from, const QnVector& to, FP percent);
    static QnVector Min(const QnVector& a, const QnVector& b);
    static QnVector Max(const QnVector& a, const QnVector& b);
    static FP Distance(const QnVector& a, const QnVector& b) { return (a - b).magnitude(); }
    // The vector as a row: x' = x M11 + y M21 + z M31, ...
    static QnVector Transform(const QnVector& position, const QnMatrix& matrix);
    // The vector against the rows of the matrix: x' = x M11 + y M12 + z M13, and so on.
    static QnVector TransposedTransform(const QnVector& position, const QnMatrix& matrix);
    static FP Dot(const QnVector& a, const QnVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static QnVector Project(const QnVector& vector, const QnVector& onNormal);
    static QnVector ProjectOnPlane(const QnVector& vector, const QnVector& planeNormal);
    // Degrees, 0 to 180.
    static FP Angle(const QnVector& from, const QnVector& to);
    static FP SignedAngle(const QnVector& from, const QnVector& to, const QnVector& axis);
    static QnVector Add(const QnVector& a, const QnVector& b) { return a + b; }
    static QnVector Divide(const QnVector& v, FP s) { return v / s; }
    static QnVector Subtract(const QnVector& a, const QnVector& b) { return a - b; }
    // The order of the arguments sets the sign: right with up gives (0, 0, 1), which is forward,
    // and up with right gives back.
    static QnVector Cross(const QnVector& a, const QnVector& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static QnVector Negate(const QnVector& v) { return -v; }
    static void Swap(QnVector& a, QnVector& b) { std::swap(a, b); }
    static QnVector Multiply(const QnVector& v, FP s) { return v * s; }

    QnVector2 ToQnVector2() const { return {x, y}; }
    // The fourth component becomes zero, so a fourth matrix row adds nothing when the result is
    // transformed.
    QnVector4 ToQnVector4() const;
    std::string ToString() const;
};

// The axis constants fix the convention: x points right, y up and z forward.
inline constexpr QnVector QnVector::zero{FP(0.0f), FP(0.0f), FP(0.0f)};
inline constexpr QnVector QnVector::one{FP(1.0f), FP(1.0f), FP(1.0f)};
inline constexpr QnVector QnVector::left{FP(-1.0f), FP(0.0f), FP(0.0f)};
inline constexpr QnVector QnVector::right{FP(1.0f), FP(0.0f), FP(0.0f)};
inline constexpr QnVector QnVector::up{FP(0.0f), FP(1.0f), FP(0.0f)};
inline constexpr QnVector QnVector::down{FP(0.0f), FP(-1.0f), FP(0.0f)};
inline constexpr QnVector QnVector::back{FP(0.0f), FP(0.0f), FP(-1.0f)};
inline constexpr QnVector QnVector::forward{FP(0.0f), FP(0.0f), FP(1.0f)};
inline constexpr QnVector QnVector::MinValue{FP::MinValue, FP::MinValue, FP::MinValue};
inline constexpr QnVector QnVector::MaxValue{FP::MaxValue, FP::MaxValue, FP::MaxValue};
inline constexpr FP QnVector::ZeroEpsilonSq = FP::Epsilon;

}  // namespace Quendal

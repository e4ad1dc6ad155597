/*
 * Declares the rotation value type with its operators, factories and interpolators. Factories turn
 * angles, axes, directions or matrices into a quaternion, products combine them, and a product
 * with a vector applies the rotation. The components are public and nothing here keeps them at
 * unit length, so code that builds or adds quaternions by hand has to normalise before using them
 * as rotations.
 */
#pragma once
// Rotation quaternion over FP; angles in degrees unless a name says radians (yaw, pitch, roll).
#include <string>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector.h"

namespace Quendal {

// A declaration is enough, as the matrix is only taken by reference here.
struct QnMatrix;

struct QnQuaternion {
    FP x, y, z, w;

    static const QnQuaternion identity;

    constexpr QnQuaternion() = default;
    constexpr QnQuaternion(FP x_, FP y_, FP z_, FP w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(FP x_, FP y_, FP z_, FP w_) { x = x_; y = y_; z = z_; w = w_; }
    void SetFromToRotation(const QnVector& fromDirection, const QnVector& toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }

    // The right operand acts first, so (a * b) * v equals a * (b * v).
    friend QnQuaternion operator*(const QnQuaternion& a, const QnQuaternion& b) { return Multiply(a, b); }
    friend QnQuaternion operator+(const QnQuaternion& a, const QnQuaternion& b) { return Add(a, b); }
    friend QnQuaternion operator-(const QnQuaternion& a, const QnQuaternion& b) { return Subtract(a, b); }
    friend QnVector operator*(const QnQuaternion& q, const QnVector& v) { return Rotate(q, v); }
    // Compares components, so q and -q count as different although they rotate alike. Use Angle to
    // compare rotations.
    friend bool operator==(const QnQuaternion& a, const QnQuaternion& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend bool operator!=(const QnQuaternion& a, const QnQuaternion& b) { return !(a == b); }

    // Adds component by component, which is a step in blending and not a combination of two
    // rotations; that is the product.
    static QnQuaternion Add(const QnQuaternion& a, const QnQuaternion& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    // The difference is likewise by component and is not a rotation in general.
    static QnQuaternion Subtract(const QnQuaternion& a, const QnQuaternion& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    static QnQuaternion Multiply(const QnQuaternion& a, const QnQuaternion& b);
    static QnQuaternion Multiply(const QnQuaternion& q, FP s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
    static QnVector Rotate(const QnQuaternion& q, const QnVector& v);
    static FP Dot(const QnQuaternion& a, const QnQuaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Equals the inverse for a unit quaternion only, and saves the division that Inverse makes.
    static QnQuaternion Conjugate(const QnQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static QnQuaternion Inverse(const QnQuaternion& q);
    // Changes this object, while the static overload returns a copy.
    void Normalize();
    static QnQuaternion Normalize(const QnQuaternion& q);

    // Degrees between two rotations, 0 to 180.
    static FP Angle(const QnQuaternion& a, const QnQuaternion& b);
    static QnQuaternion AngleAxis(FP angle, const QnVector& axis);
    static QnQuaternion Euler(FP x, FP y, FP z);
    static QnQuaternion Euler(const QnVector& eulerAngles) { return Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z); }
    static QnQuaternion CreateFromYawPitchRoll(FP yaw, FP pitch, FP roll);
    static QnQuaternion CreateFromMatrix(const QnMatrix& matrix);
    static QnQuaternion LookRotation(const QnVector& forward, const QnVector& upwards = QnVector::up);
    static QnQuaternion FromToRotation(const QnVector& fromVector, const QnVector& toVector);
    // Keeps a constant turning speed over t, where Lerp is cheaper but moves unevenly; both clamp
    // t to 0 to 1.
    static QnQuaternion Slerp(const QnQuaternion& from, const QnQuaternion& to, FP t);
    static QnQuaternion Lerp(const QnQuaternion& a, const QnQuaternion& b, FP t);
    // Leaves t unclamped and the result not normalised.
    static QnQuaternion LerpUnclamped(const QnQuaternion& a, const QnQuaternion& b, FP t);
    static QnQuaternion RotateTowards(const QnQuaternion& from, const QnQuaternion& to, FP maxDegreesDelta);
    // Degrees, each in [0, 360).
    QnVector eulerAngles() const;

    std::string ToString() const;
};

// Defined after the struct, since a constexpr member needs the complete type.
inline constexpr QnQuaternion QnQuaternion::identity{FP(0.0f), FP(0.0f), FP(0.0f), FP(1.0f)};

}  // namespace Quendal

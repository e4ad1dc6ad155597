/*
 * Declares a matrix value type for rotation and scale, with operators that forward to the static
 * functions. Builders return new matrices, and Invert is the one method that changes its object.
 * Conversions to Euler angles go through a quaternion.
 */
#pragma once
// 3 by 3 matrix over FP, row by row; vectors multiply as rows (v' = v M).
#include "fight/quendal/FP.h"
#include "fight/quendal/QnQuaternion.h"
#include "fight/quendal/QnVector.h"

namespace Quendal {

struct QnMatrix {
    // Each row is where one axis ends up: (1, 0, 0) times the matrix is (M11, M12, M13).
    FP M11, M12, M13;
    FP M21, M22, M23;
    FP M31, M32, M33;

    // Only declared here, because the struct is still incomplete inside its own body; the values
    // follow after it.
    static const QnMatrix Identity, Zero;

    constexpr QnMatrix() = default;
    constexpr QnMatrix(FP m11, FP m12, FP m13, FP m21, FP m22, FP m23, FP m31, FP m32, FP m33)
        : M11(m11), M12(m12), M13(m13), M21(m21), M22(m22), M23(m23), M31(m31), M32(m32), M33(m33) {}

    // Reads from left to right: in v * (a * b), a acts on the vector before b.
    friend QnMatrix operator*(const QnMatrix& a, const QnMatrix& b) { return Multiply(a, b); }
    friend QnMatrix operator*(const QnMatrix& a, FP s) { return Multiply(a, s); }
    friend QnMatrix operator+(const QnMatrix& a, const QnMatrix& b) { return Add(a, b); }
    friend QnMatrix operator-(const QnMatrix& a, const QnMatrix& b);
    friend bool operator==(const QnMatrix& a, const QnMatrix& b);
    friend bool operator!=(const QnMatrix& a, const QnMatrix& b) { return !(a == b); }

    static QnMatrix Multiply(const QnMatrix& a, const QnMatrix& b);
    static QnMatrix Multiply(const QnMatrix& a, FP s);
    static QnMatrix Add(const QnMatrix& a, const QnMatrix& b);
    FP Determinant() const;
    // For a pure rotation this is 1 + 2 cos(angle), so a quarter turn gives 1.
    FP Trace() const { return M11 + M22 + M33; }
    static QnMatrix Inverse(const QnMatrix& m);
    // Inverse returns a separate matrix before the assignment, so no entry is overwritten while it
    // is still needed.
    void Invert() { *this = Inverse(*this); }
    static QnMatrix Transpose(const QnMatrix& m);

    // Radians.
    static QnMatrix CreateRotationX(FP radians);
    static QnMatrix CreateRotationY(FP radians);
    static QnMatrix CreateRotationZ(FP radians);
    static QnMatrix CreateFromYawPitchRoll(FP yaw, FP pitch, FP roll);
    static QnMatrix CreateFromAxisAngle(const QnVector& axis, FP radians);
    // Degrees.
    static QnMatrix AngleAxis(FP angle, const QnVector& axis);
    static QnMatrix CreateFromQuaternion(const QnQuaternion& q);
    // Rows are the right, up and forward axes of the look direction.
    static QnMatrix LookAt(const QnVector& forward, const QnVector& upwards);
    static QnMatrix CreateFromLookAt(const QnVector& position, const QnVector& target);
    // Meant for pure rotations, since a unit quaternion cannot carry scale.
    QnQuaternion ToQuaternion() const { return QnQuaternion::CreateFromMatrix(*this); }
    QnVector eulerAngles() const { return ToQuaternion().eulerAngles(); }
};

inline constexpr QnMatrix QnMatrix::Identity{FP(1.0f), FP(0.0f), FP(0.0f), FP(0.0f), FP(1.0f),
                                             FP(0.0f), FP(0.0f), FP(0.0f), FP(1.0f)};
inline constexpr QnMatrix QnMatrix::Zero{};

}  // namespace Quendal

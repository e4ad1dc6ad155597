/*
 * Builds and combines 3 by 3 matrices for row vectors, so a product applies its left factor first.
 * The rotation builders take radians, except AngleAxis, which converts degrees and passes them on.
 * Yaw, pitch and roll go through a quaternion, and the look functions assemble the matrix from
 * three axes.
 */
#include "fight/quendal/QnMatrix.h"

namespace Quendal {

QnMatrix operator-(const QnMatrix& a, const QnMatrix& b) {
    return {a.M11 - b.M11, a.M12 - b.M12, a.M13 - b.M13, a.M21 - b.M21, a.M22 - b.M22,
            a.M23 - b.M23, a.M31 - b.M31, a.M32 - b.M32, a.M33 - b.M33};
}

// Compares entry by entry with FP's own equality and adds no tolerance for rounding.
bool operator==(const QnMatrix& a, const QnMatrix& b) {
    return a.M11 == b.M11 && a.M12 == b.M12 && a.M13 == b.M13 && a.M21 == b.M21 && a.M22 == b.M22 &&
           a.M23 == b.M23 && a.M31 == b.M31 && a.M32 == b.M32 && a.M33 == b.M33;
}

// Each entry is a row of a times a column of b. Since v(ab) = (va)b, swapping the arguments
// generally changes the result.
QnMatrix QnMatrix::Multiply(const QnMatrix& a, const QnMatrix& b) {
    return {a.M11 * b.M11 + a.M12 * b.M21 + a.M13 * b.M31, a.M11 * b.M12 + a.M12 * b.M22 + a.M13 * b.M32,
            a.M11 * b.M13 + a.M12 * b.M23 + a.M13 * b.M33, a.M21 * b.M11 + a.M22 * b.M21 + a.M23 * b.M31,
            a.M21 * b.M12 + a.M22 * b.M22 + a.M23 * b.M32, a.M21 * b.M13 + a.M22 * b.M23 + a.M23 * b.M33,
            a.M31 * b.M11 + a.M32 * b.M21 + a.M33 * b.M31, a.M31 * b.M12 + a.M32 * b.M22 + a.M33 * b.M32,
            a.M31 * b.M13 + a.M32 * b.M23 + a.M33 * b.M33};
}

QnMatrix QnMatrix::Multiply(const QnMatrix& a, FP s) {
    return {a.M11 * s, a.M12 * s, a.M13 * s, a.M21 * s, a.M22 * s, a.M23 * s, a.M31 * s, a.M32 * s, a.M33 * s};
}

QnMatrix QnMatrix::Add(const QnMatrix& a, const QnMatrix& b) {
    return {a.M11 + b.M11, a.M12 + b.M12, a.M13 + b.M13, a.M21 + b.M21, a.M22 + b.M22,
            a.M23 + b.M23, a.M31 + b.M31, a.M32 + b.M32, a.M33 + b.M33};
}

// Three diagonal products are added and three opposite ones subtracted; a diagonal of 2, 3, 4
// gives 24.
FP QnMatrix::Determinant() const {
    return M11 * M22 * M33 + M12 * M23 * M31 + M13 * M21 * M32 - M31 * M22 * M13 - M32 * M23 * M11 -
           M33 * M21 * M12;
}

QnMatrix QnMatrix::Inverse(const QnMatrix& m) {
    FP det = m.Determinant();
    FP inv = FP::One / det;  // a singular matrix divides by zero under the FP rule
    // The cofactors, already transposed. For a diagonal of 2, 4, 5 the first entry is 4 * 5 = 20,
    // and divided by the determinant 40 it gives 0.5.
    QnMatrix r{m.M22 * m.M33 - m.M23 * m.M32, m.M13 * m.M32 - m.M12 * m.M33, m.M12 * m.M23 - m.M13 * m.M22,
               m.M23 * m.M31 - m.M21 * m.M33, m.M11 * m.M33 - m.M13 * m.M31, m.M13 * m.M21 - m.M11 * m.M23,
               m.M21 * m.M32 - m.M22 * m.M31, m.M12 * m.M31 - m.M11 * m.M32, m.M11 * m.M22 - m.M12 * m.M21};
    return Multiply(r, inv);
}

// For a pure rotation this equals the inverse, without the division.
QnMatrix QnMatrix::Transpose(const QnMatrix& m) {
    return {m.M11, m.M21, m.M31, m.M12, m.M22, m.M32, m.M13, m.M23, m.M33};
}

QnMatrix QnMatrix::CreateRotationX(FP radians) {
    FP c = FP::Cos(radians), s = FP::Sin(radians);
    // The positive sine sits above the diagonal because vectors are rows: a quarter turn takes (0,
    // 1, 0) to (0, 0, 1).
    return {FP::One, FP::Zero, FP::Zero, FP::Zero, c, s, FP::Zero, -s, c};
}

QnMatrix QnMatrix::CreateRotationY(FP radians) {
    FP c = FP::Cos(radians), s = FP::Sin(radians);
    // Here the positive sine is below the diagonal: a quarter turn takes (0, 0, 1) to (1, 0, 0).
    return {c, FP::Zero, -s, FP::Zero, FP::One, FP::Zero, s, FP::Zero, c};
}

QnMatrix QnMatrix::CreateRotationZ(FP radians) {
    FP c = FP::Cos(radians), s = FP::Sin(radians);
    return {c, s, FP::Zero, -s, c, FP::Zero, FP::Zero, FP::Zero, FP::One};
}

QnMatrix QnMatrix::CreateFromYawPitchRoll(FP yaw, FP pitch, FP roll) {
    return CreateFromQuaternion(QnQuaternion::CreateFromYawPitchRoll(yaw, pitch, roll));
}

QnMatrix QnMatrix::CreateFromAxisAngle(const QnVector& axis, FP radians) {
    // The formula below holds for a unit axis only; another length would distort the result. For
    // the axis (0, 0, 1) it reduces to CreateRotationZ.
    QnVector n = QnVector::Normalize(axis);
    FP x = n.x, y = n.y, z = n.z;
    FP s = FP::Sin(radians), c = FP::Cos(radians);
    FP xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
    return {xx + c * (FP::One - xx), xy - c * xy + s * z,      xz - c * xz - s * y,
            xy - c * xy - s * z,     yy + c * (FP::One - yy), yz - c * yz + s * x,
            xz - c * xz + s * y,     yz - c * yz - s * x,      zz + c * (FP::One - zz)};
}

QnMatrix QnMatrix::AngleAxis(FP angle, const QnVector& axis) { return CreateFromAxisAngle(axis, angle * FP::Deg2Rad); }

// Expects a unit quaternion and does not normalize it. With z and w both the square root of 0.5,
// M11 is 1 - 2 * 0.5 = 0 and M12 is 2 * 0.5 = 1, a quarter turn about z.
QnMatrix QnMatrix::CreateFromQuaternion(const QnQuaternion& q) {
    FP xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    FP xy = q.x * q.y, zw = q.z * q.w, zx = q.z * q.x, yw = q.y * q.w, yz = q.y * q.z, xw = q.x * q.w;
    return {FP::One - FP::Two * (yy + zz), FP::Two * (xy + zw),           FP::Two * (zx - yw),
            FP::Two * (xy - zw),           FP::One - FP::Two * (zz + xx), FP::Two * (yz + xw),
            FP::Two * (zx + yw),           FP::Two * (yz - xw),           FP::One - FP::Two * (yy + xx)};
}

QnMatrix QnMatrix::LookAt(const QnVector& forward, const QnVector& upwards) {
    QnVector zaxis = QnVector::Normalize(forward);
    // The order of the cross products fixes the handedness: forward (0, 0, 1) with up (0, 1, 0)
    // gives the identity. upwards need not be perpendicular to forward, but a parallel one gives a
    // zero cross product and no right axis.
    QnVector xaxis = QnVector::Normalize(QnVector::Cross(upwards, zaxis));
    // Needs no normalizing, as the cross product of two perpendicular unit vectors has unit
    // length.
    QnVector yaxis = QnVector::Cross(zaxis, xaxis);
    return {xaxis.x, xaxis.y, xaxis.z, yaxis.x, yaxis.y, yaxis.z, zaxis.x, zaxis.y, zaxis.z};
}

// Only the direction between the points counts; the position itself is not stored, as the matrix
// has no translation.
QnMatrix QnMatrix::CreateFromLookAt(const QnVector& position, const QnVector& target) {
    return LookAt(target - position, QnVector::up);
}

}  // namespace Quendal

/*
 * Quaternion algebra, conversions to and from angles and matrices, and interpolation between
 * rotations. A rotation is a unit quaternion holding the sine of half the angle along its axis and
 * the cosine in w. Since q and -q describe the same rotation, Angle and the interpolators take
 * care to use the shorter way round. Most conversions assume unit input and do not normalise it
 * themselves.
 */
#include "fight/quendal/QnQuaternion.h"

#include <vector>

#include "fight/quendal/QnMath.h"
#include "fight/quendal/QnMatrix.h"
#include "platform/engine/StringFormat.h"

namespace Quendal {

// The product applies b first and then a, the reverse of the matrix product in this package.
// Swapping the operands generally gives another rotation.
QnQuaternion QnQuaternion::Multiply(const QnQuaternion& a, const QnQuaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

QnVector QnQuaternion::Rotate(const QnQuaternion& q, const QnVector& v) {
    // Expands the rotation matrix of q with the doubled products shared. For 90 degrees about z, z
    // and w are about 0.7071, so zz and wz are 1 and (1, 0, 0) turns into (0, 1, 0). The formula
    // holds only for a unit q.
    FP num = q.x * FP::Two, num2 = q.y * FP::Two, num3 = q.z * FP::Two;
    FP xx = q.x * num, yy = q.y * num2, zz = q.z * num3;
    FP xy = q.x * num2, xz = q.x * num3, yz = q.y * num3;
    FP wx = q.w * num, wy = q.w * num2, wz = q.w * num3;
    return {(FP::One - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (FP::One - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (FP::One - (xx + yy)) * v.z};
}

QnQuaternion QnQuaternion::Inverse(const QnQuaternion& q) {
    // Dividing the conjugate by the squared length gives a true inverse for non-unit input too; q
    // must not be all zero.
    FP inv = FP::One / Dot(q, q);
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

QnQuaternion QnQuaternion::Normalize(const QnQuaternion& q) {
    FP inv = FP::One / FP::Sqrt(Dot(q, q));
    return Multiply(q, inv);
}

void QnQuaternion::Normalize() { *this = Normalize(*this); }

FP QnQuaternion::Angle(const QnQuaternion& a, const QnQuaternion& b) {
    // q is the rotation that leads from a to b, and its w is the cosine of half the angle.
    QnQuaternion q = b * Inverse(a);
    // Rounding can put w just outside [-1, 1]; acos would give NaN there.
    FP angle = FP::Acos(QnMath::Clamp(q.w, -FP::One, FP::One)) * FP::Two * FP::Rad2Deg;
    // A negative w describes the long way round: w of -0.7071 gives 270 degrees, reported as 90.
    if (angle > FP(180)) angle = FP(360) - angle;
    return angle;
}

QnQuaternion QnQuaternion::AngleAxis(FP angle, const QnVector& axis) {
    QnVector n = QnVector::Normalize(axis);
    // The sine and cosine take half the angle, in radians.
    FP half = angle * FP::Deg2Rad * FP::Half;
    FP s = FP::Sin(half);
    return {n.x * s, n.y * s, n.z * s, FP::Cos(half)};
}

QnQuaternion QnQuaternion::Euler(FP x, FP y, FP z) {
    // The arguments change places here: y is the yaw, x the pitch and z the roll.
    return CreateFromYawPitchRoll(y * FP::Deg2Rad, x * FP::Deg2Rad, z * FP::Deg2Rad);
}

QnQuaternion QnQuaternion::CreateFromYawPitchRoll(FP yaw, FP pitch, FP roll) {
    // The expanded product yaw * pitch * roll: roll about z acts first, then pitch about x, then
    // yaw about y. eulerAngles relies on this order.
    FP hr = roll * FP::Half, hp = pitch * FP::Half, hy = yaw * FP::Half;
    FP sr = FP::Sin(hr), cr = FP::Cos(hr);
    FP sp = FP::Sin(hp), cp = FP::Cos(hp);
    FP sy = FP::Sin(hy), cy = FP::Cos(hy);
    return {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
}

QnQuaternion QnQuaternion::CreateFromMatrix(const QnMatrix& m) {
    // Each branch takes its square root for a component that is large enough to divide by: for a
    // rotation matrix s is at least 1 in all four. The identity has trace 3, so s is 2 and w is 1.
    // A half turn about x has diagonal (1, -1, -1) and trace -1, so the M11 branch gives x = 1 and
    // w = 0.
    FP trace = m.M11 + m.M22 + m.M33;
    QnQuaternion r;
    if (trace > FP::Zero) {
        FP s = FP::Sqrt(trace + FP::One);
        r.w = s * FP::Half;
        s = FP::Half / s;
        r.x = (m.M23 - m.M32) * s;
        r.y = (m.M31 - m.M13) * s;
        r.z = (m.M12 - m.M21) * s;
    } else if (m.M11 >= m.M22 && m.M11 >= m.M33) {
        FP s = FP::Sqrt(FP::One + m.M11 - m.M22 - m.M33);
        FP half = FP::Half / s;
        r.x = FP::Half * s;
        r.y = (m.M12 + m.M21) * half;
        r.z = (m.M13 + m.M31) * half;
        r.w = (m.M23 - m.M32) * half;
    } else if (m.M22 > m.M33) {
        FP s = FP::Sqrt(FP::One + m.M22 - m.M11 - m.M33);
        FP half = FP::Half / s;
        r.x = (m.M21 + m.M12) * half;
        r.y = FP::Half * s;
        r.z = (m.M32 + m.M23) * half;
        r.w = (m.M31 - m.M13) * half;
    } else {
        FP s = FP::Sqrt(FP::One + m.M33 - m.M11 - m.M22);
        FP half = FP::Half / s;
        r.x = (m.M31 + m.M13) * half;
        r.y = (m.M32 + m.M23) * half;
        r.z = FP::Half * s;
        r.w = (m.M12 - m.M21) * half;
    }
    return r;
}

QnQuaternion QnQuaternion::LookRotation(const QnVector& forward, const QnVector& upwards) {
    return CreateFromMatrix(QnMatrix::LookAt(forward, upwards));
}

QnQuaternion QnQuaternion::FromToRotation(const QnVector& fromVector, const QnVector& toVector) {
    QnVector axis = QnVector::Cross(fromVector, toVector);
    FP angle = QnVector::Angle(fromVector, toVector);
    // The cross product also vanishes for equal directions, so the angle is what tells the
    // opposite case apart.
    if (axis.IsNearlyZero() && angle > FP(90)) {
        // Opposite directions: any axis at right angles to them will do.
        axis = QnVector::Cross(fromVector, QnVector::right);
        // Reached when fromVector itself lies along right.
        if (axis.IsNearlyZero()) axis = QnVector::Cross(fromVector, QnVector::up);
    }
    return AngleAxis(angle, axis);
}

QnQuaternion QnQuaternion::Slerp(const QnQuaternion& from, const QnQuaternion& to, FP t) {
    t = QnMath::Clamp01(t);
    FP dot = Dot(from, to);
    QnQuaternion target = to;
    // Negating one end keeps the rotation but takes the shorter arc. It also leaves theta between
    // 0 and 90 degrees, so its sine is small only when the two are nearly equal.
    if (dot < FP::Zero) {
        target = Multiply(to, -FP::One);
        dot = -dot;
    }
    dot = QnMath::Min(dot, FP::One);
    FP theta = FP::Acos(dot);
    FP sinTheta = FP::Sin(theta);
    // Nearly equal rotations: sin(theta) is too small to divide by; lerp and normalise instead.
    if (sinTheta < FP(1e-4f)) return Normalize(LerpUnclamped(from, target, t));
    // The weights are sines of the partial angles: with theta 60 degrees and t 0.5 each end gets
    // 0.5 / 0.866, about 0.577.
    FP a = FP::Sin((FP::One - t) * theta), b = FP::Sin(t * theta);
    return Multiply(Add(Multiply(from, a), Multiply(target, b)), FP::One / sinTheta);
}

QnQuaternion QnQuaternion::Lerp(const QnQuaternion& a, const QnQuaternion& b, FP t) {
    return Normalize(LerpUnclamped(a, b, QnMath::Clamp01(t)));
}

QnQuaternion QnQuaternion::LerpUnclamped(const QnQuaternion& a, const QnQuaternion& b, FP t) {
    QnQuaternion target = Dot(a, b) < FP::Zero ? Multiply(b, -FP::One) : b;
    // The blend is shorter than unit length between two different rotations, which is why Lerp and
    // Slerp normalise it.
    return Add(Multiply(a, FP::One - t), Multiply(target, t));
}

QnQuaternion QnQuaternion::RotateTowards(const QnQuaternion& from, const QnQuaternion& to, FP maxDegreesDelta) {
    FP angle = Angle(from, to);
    // Also avoids the division by zero below.
    if (angle == FP::Zero) return to;
    // With 90 degrees to go and a step of 30, t is 1/3. A negative step is clamped to 0 in Slerp,
    // so the rotation stays at from.
    FP t = QnMath::Min(FP::One, maxDegreesDelta / angle);
    return Slerp(from, to, t);
}

QnVector QnQuaternion::eulerAngles() const {
    // Undoes CreateFromYawPitchRoll for a unit quaternion. Asin reaches only -90 to 90 degrees, so
    // the angles may differ from those put in while meaning the same rotation: Euler(100, 0, 0)
    // reads back as (80, 180, 180).
    FP sinPitch = FP::Two * (w * x - y * z);
    FP pitch = FP::Asin(QnMath::Clamp(sinPitch, -FP::One, FP::One));
    FP yaw = FP::Atan2(FP::Two * (w * y + x * z), FP::One - FP::Two * (x * x + y * y));
    FP roll = FP::Atan2(FP::Two * (w * z + x * y), FP::One - FP::Two * (x * x + z * z));
    // Brings negative angles into the positive turn, so -30 becomes 330.
    auto wrap = [](FP degrees) { return QnMath::Repeat(degrees, FP(360)); };
    return {wrap(pitch * FP::Rad2Deg), wrap(yaw * FP::Rad2Deg), wrap(roll * FP::Rad2Deg)};
}

std::string QnQuaternion::ToString() const {
    std::vector<Engine::FormatArg> args{Engine::FormatArg(x._floatValue), Engine::FormatArg(y._floatValue),
                                        Engine::FormatArg(z._floatValue), Engine::FormatArg(w._floatValue)};
    return Engine::CompositeFormat("({0:f1}, {1:f1}, {2:f1}, {3:f1})", args);
}

}  // namespace Quendal

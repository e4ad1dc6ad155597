/*
 * Holds the longer operations of the 3D vector: clamping, blending, matrix products, projection
 * and angles. They build on one another: ClampMagnitude and Angle go through Normalize,
 * ProjectOnPlane through Project, SignedAngle through Angle. The static ones return a new value;
 * only the member Normalize changes its object.
 */
#include "fight/quendal/QnVector.h"

#include <vector>

#include "fight/quendal/QnMath.h"
#include "fight/quendal/QnMatrix.h"
#include "fight/quendal/QnVector4.h"
#include "platform/engine/StringFormat.h"

namespace Quendal {

QnVector QnVector::Normalize(const QnVector& v) {
    FP factor = FP::One / v.magnitude();
    return {v.x * factor, v.y * factor, v.z * factor};
}

void QnVector::Normalize() { *this = Normalize(*this); }

QnVector QnVector::ClampMagnitude(const QnVector& v, FP maxLength) {
    // Comparing squares spares a square root when v is short enough. (3, 4, 0) with maxLength 2
    // gives 25 > 4, so (1.2, 1.6, 0).
    if (v.sqrMagnitude() > maxLength * maxLength) return Normalize(v) * maxLength;
    return v;
}

QnVector QnVector::Lerp(const QnVector& from, const QnVector& to, FP percent) {
    return from + (to - from) * QnMath::Clamp01(percent);
}

QnVector QnVector::Min(const QnVector& a, const QnVector& b) {
    return {QnMath::Min(a.x, b.x), QnMath::Min(a.y, b.y), QnMath::Min(a.z, b.z)};
}

QnVector QnVector::Max(const QnVector& a, const QnVector& b) {
    return {QnMath::Max(a.x, b.x), QnMath::Max(a.y, b.y), QnMath::Max(a.z, b.z)};
}

QnVector QnVector::Transform(const QnVector& p, const QnMatrix& m) {
    return {p.x * m.M11 + p.y * m.M21 + p.z * m.M31, p.x * m.M12 + p.y * m.M22 + p.z * m.M32,
            p.x * m.M13 + p.y * m.M23 + p.z * m.M33};
}

QnVector QnVector::TransposedTransform(const QnVector& p, const QnMatrix& m) {
    // Sums along the rows of m, not its columns, so it multiplies by the transpose; for a pure
    // rotation this undoes Transform.
    return {p.x * m.M11 + p.y * m.M12 + p.z * m.M13, p.x * m.M21 + p.y * m.M22 + p.z * m.M23,
            p.x * m.M31 + p.y * m.M32 + p.z * m.M33};
}

QnVector QnVector::Project(const QnVector& vector, const QnVector& onNormal) {
    FP sqrMag = onNormal.sqrMagnitude();
    if (sqrMag < FP::Epsilon) return zero;
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) is
    // (2, 0, 0) * 6 / 4 = (3, 0, 0).
    return onNormal * Dot(vector, onNormal) / sqrMag;
}

QnVector QnVector::ProjectOnPlane(const QnVector& vector, const QnVector& planeNormal) {
    return vector - Project(vector, planeNormal);
}

FP QnVector::Angle(const QnVector& from, const QnVector& to) {
    // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine is
    // undefined.
    FP dot = QnMath::Clamp(Dot(Normalize(from), Normalize(to)), -FP::One, FP::One);
    return FP::Acos(dot) * FP::Rad2Deg;
}

FP QnVector::SignedAngle(const QnVector& from, const QnVector& to, const QnVector& axis) {
    // From right to up the cross product is forward, so the result is 90 about forward and -90
    // about back.
    return Angle(from, to) * FP(FP::Sign(Dot(axis, Cross(from, to))));
}

QnVector4 QnVector::ToQnVector4() const { return {x, y, z, FP::Zero}; }

std::string QnVector::ToString() const {
    std::vector<Engine::FormatArg> args{Engine::FormatArg(x._floatValue), Engine::FormatArg(y._floatValue),
                                        Engine::FormatArg(z._floatValue)};
    return Engine::CompositeFormat("({0:f1}, {1:f1}, {2:f1})", args);
}

}  // namespace Quendal

/*
 * Inverts and solves 2x2 systems, composes rotations and rigid transforms, and answers small
 * geometry questions, all without state. The transform products build on the rotation ones: Mul
 * applies B and then A, while MulT expresses B in A's frame.
 */
#include "fight/quendal/MathUtils.h"

namespace Quendal {

Mat22 Mat22::GetInverse() const {
    FP a = ex.x, b = ey.x, c = ex.y, d = ey.y;
    FP det = a * d - b * c;
    // A singular matrix keeps det at 0, so the result is all zeros instead of a division by zero.
    if (det != FP::Zero) det = FP::One / det;
    return Mat22({det * d, -det * c}, {-det * b, det * a});
}

QnVector2 Mat22::Solve(const QnVector2& b) const {
    FP a11 = ex.x, a12 = ey.x, a21 = ex.y, a22 = ey.y;
    FP det = a11 * a22 - a12 * a21;
    if (det != FP::Zero) det = FP::One / det;
    return {det * (a22 * b.x - a12 * b.y), det * (a11 * b.y - a21 * b.x)};
}

Rot MathUtils::Mul(const Rot& q, const Rot& r) {
    Rot qr;
    qr.s = q.s * r.c + q.c * r.s;
    qr.c = q.c * r.c - q.s * r.s;
    return qr;
}

Rot MathUtils::MulT(const Rot& q, const Rot& r) {
    Rot qr;
    qr.s = q.c * r.s - q.s * r.c;
    qr.c = q.c * r.c + q.s * r.s;
    return qr;
}

Transform MathUtils::Mul(const Transform& A, const Transform& B) {
    return Transform(Mul(A.q, B.p) + A.p, Mul(A.q, B.q));
}

Transform MathUtils::MulT(const Transform& A, const Transform& B) {
    return Transform(MulT(A.q, B.p - A.p), MulT(A.q, B.q));
}

FP MathUtils::Area(const QnVector2& a, const QnVector2& b, const QnVector2& c) {
    // Twice the signed area, positive when counter-clockwise: (0,0), (1,0), (0,1) gives 1.
    return a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
}

bool MathUtils::IsCollinear(const QnVector2& a, const QnVector2& b, const QnVector2& c, FP tolerance) {
    return FPInRange(Area(a, b, c), -tolerance, tolerance);
}

QnVector2 MathUtils::Clamp(const QnVector2& a, const QnVector2& low, const QnVector2& high) {
    return QnVector2::Max(low, QnVector2::Min(a, high));
}

FP MathUtils::VectorAngle(const QnVector2& p1, const QnVector2& p2) {
    FP theta1 = FP::Atan2(p1.y, p1.x);
    FP theta2 = FP::Atan2(p2.y, p2.x);
    FP dtheta = theta2 - theta1;
    while (dtheta > FP::Pi) dtheta = dtheta - FP::PiTimes2;
    while (dtheta < -FP::Pi) dtheta = dtheta + FP::PiTimes2;
    return dtheta;
}

// Smears the top set bit downwards and adds 1, so the result is strictly greater: 5 gives 8, 8
// gives 16 and 0 gives 1. With bit 31 set it wraps to 0.
uint32_t MathUtils::NextPowerOfTwo(uint32_t x) {
    x |= (x >> 1);
    x |= (x >> 2);
    x |= (x >> 4);
    x |= (x >> 8);
    x |= (x >> 16);
    return x + 1;
}

}  // namespace Quendal

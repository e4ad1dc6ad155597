/*
 * Implements the 2D vector's length, normalising, interpolation, reflection and angle functions.
 * The curve functions apply the scalar QnMath version to x and y separately with the same amount.
 * Angles are degrees at the interface and are converted to or from radians around the
 * trigonometric calls. Several overloads that write to a result parameter first pass the value
 * through its raw form, which the returning overloads don't do.
 */
#include "fight/quendal/QnVector2.h"

#include <vector>

#include "fight/quendal/MathUtils.h"
#include "fight/quendal/QnMath.h"
#include "platform/engine/StringFormat.h"

namespace Quendal {

namespace {
// Takes the value to its 64-bit raw form and back, so what is left is what the serialised form can
// hold. The overloads that use it therefore need not agree bit for bit with those that return
// their value.
FP Truncated(FP v) { return FP::FromRaw(v.RawValue()); }
}  // namespace

QnVector2 QnVector2::Min(const QnVector2& a, const QnVector2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}

QnVector2 QnVector2::Max(const QnVector2& a, const QnVector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
}

QnVector2 QnVector2::Clamp(const QnVector2& v, const QnVector2& min, const QnVector2& max) {
    // Each axis has its own range, and min must not exceed max on either.
    return {QnMath::Clamp(v.x, min.x, max.x), QnMath::Clamp(v.y, min.y, max.y)};
}

FP QnVector2::magnitude() const { return FP::Sqrt(DistanceSquared(*this, zero)); }

void QnVector2::Length(FP& result) const { result = Truncated(magnitude()); }

FP QnVector2::Distance(const QnVector2& a, const QnVector2& b) { return FP::Sqrt(DistanceSquared(a, b)); }

FP QnVector2::DistanceSquared(const QnVector2& a, const QnVector2& b) {
    FP dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Tests the length itself, with Epsilon included, unlike the exact `==` with zero.
bool QnVector2::IsZero() const { return FP::Abs(magnitude() - FP::Zero) <= FP::Epsilon; }

QnVector2 QnVector2::Normalize(const QnVector2& v) {
    FP lengthSq = v.LengthSquared();
    // Both sides are squares, so the limit on the length is Epsilon. A shorter vector comes back
    // unchanged, which means that the result is not always of length 1.
    if (lengthSq < FP::Epsilon * FP::Epsilon) return v;
    // For (3, 4) the squared length is 25 and the factor 0.2, giving (0.6, 0.8).
    FP factor = FP::One / FP::Sqrt(lengthSq);
    return {v.x * factor, v.y * factor};
}

void QnVector2::Normalize() { *this = Normalize(*this); }

QnVector2 QnVector2::ClampMagnitude(const QnVector2& v, FP maxLength) {
    // Compares squares to avoid a root for short vectors; maxLength is meant to be zero or more,
    // since squaring drops its sign.
    if (v.LengthSquared() > maxLength * maxLength) return Normalize(v) * maxLength;
    return v;
}

QnVector2 QnVector2::Lerp(const QnVector2& a, const QnVector2& b, FP amount) {
    return LerpUnclamped(a, b, QnMath::Clamp01(amount));
}

QnVector2 QnVector2::LerpUnclamped(const QnVector2& a, const QnVector2& b, FP amount) {
    // An amount outside 0 to 1 runs past the ends: from (0, 0) to (10, 20) with 1.5 gives (15,
    // 30).
    return {a.x + (b.x - a.x) * amount, a.y + (b.y - a.y) * amount};
}

QnVector2 QnVector2::SmoothStep(const QnVector2& a, const QnVector2& b, FP amount) {
    return {QnMath::SmoothStep(a.x, b.x, amount), QnMath::SmoothStep(a.y, b.y, amount)};
}

QnVector2 QnVector2::Hermite(const QnVector2& v1, const QnVector2& t1, const QnVector2& v2, const QnVector2& t2,
                             FP amount) {
    return {QnMath::Hermite(v1.x, t1.x, v2.x, t2.x, amount), QnMath::Hermite(v1.y, t1.y, v2.y, t2.y, amount)};
}

void QnVector2::Hermite(const QnVector2& v1, const QnVector2& t1, const QnVector2& v2, const QnVector2& t2,
                        FP amount, QnVector2& result) {
    QnVector2 h = Hermite(v1, t1, v2, t2, amount);
    result = {Truncated(h.x), Truncated(h.y)};
}

QnVector2 QnVector2::CatmullRom(const QnVector2& v1, const QnVector2& v2, const QnVector2& v3,
                                const QnVector2& v4, FP amount) {
    return {QnMath::CatmullRom(v1.x, v2.x, v3.x, v4.x, amount), QnMath::CatmullRom(v1.y, v2.y, v3.y, v4.y, amount)};
}

QnVector2 QnVector2::Barycentric(const QnVector2& v1, const QnVector2& v2, const QnVector2& v3, FP amount1,
                                 FP amount2) {
    return {QnMath::Barycentric(v1.x, v2.x, v3.x, amount1, amount2),
            QnMath::Barycentric(v1.y, v2.y, v3.y, amount1, amount2)};
}

QnVector2 QnVector2::Reflect(const QnVector2& vector, const QnVector2& normal) {
    FP dot = vector * normal;
    // The normal must have length 1, or the correction grows with the square of its length. (1,
    // -1) against (0, 1) has dot -1 and becomes (1, 1).
    return {vector.x - FP::Two * dot * normal.x, vector.y - FP::Two * dot * normal.y};
}

// Measured from the positive x axis, with y passed first as Atan2 expects: (0, 1) gives 90 and (0,
// -1) gives -90.
FP QnVector2::Angle(const QnVector2& a) { return FP::Atan2(a.y, a.x) * FP::Rad2Deg; }

void QnVector2::Angle(const QnVector2& a, FP& result) { result = Truncated(Angle(a)); }

FP QnVector2::Angle(const QnVector2& p1, const QnVector2& p2) { return MathUtils::VectorAngle(p1, p2) * FP::Rad2Deg; }

void QnVector2::Angle(const QnVector2& p1, const QnVector2& p2, FP& result) { result = Truncated(Angle(p1, p2)); }

// Takes a and b as points and measures the direction from a to b, where Angle takes its pair as
// directions. From (1, 1) to (1, 3) the difference is (0, 2), so 90.
void QnVector2::DirAngle(const QnVector2& a, const QnVector2& b, FP& result) { result = Truncated(Angle(b - a)); }

QnVector2 QnVector2::Rotate(const QnVector2& a, FP deltaAngle) {
    FP rad = deltaAngle * FP::Deg2Rad;
    FP c = FP::Cos(rad), s = FP::Sin(rad);
    // Both components read the unrotated a. With x right and y up, a positive angle turns
    // counterclockwise: (1, 0) by 90 gives (0, 1), up to rounding.
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// The reverse of Angle and magnitude: norm 2 at 90 degrees gives (0, 2), up to rounding.
QnVector2 QnVector2::FromPolarCoordinates(FP norm, FP angle) {
    FP rad = angle * FP::Deg2Rad;
    return {norm * FP::Cos(rad), norm * FP::Sin(rad)};
}

// Equal vectors hash alike, but so do many others: (1, 2) and (2, 1) both give 3. A match must
// still be confirmed with Equals.
int QnVector2::GetHashCode() const {
    // x + y taken to its whole part (AsLong), then to 32 bits.
    return static_cast<int>((x + y).AsLong());
}

std::string QnVector2::ToString() const {
    std::vector<Engine::FormatArg> args{Engine::FormatArg(x._floatValue), Engine::FormatArg(y._floatValue)};
    return Engine::CompositeFormat("({0:f1}, {1:f1})", args);
}

}  // namespace Quendal

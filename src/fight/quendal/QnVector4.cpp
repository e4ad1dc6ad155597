/*
 * Implements the 4D vector's normalising, clamping, blending, matrix product and conversions.
 * Everything treats w as an ordinary fourth component, in lengths and limits as well, and nothing
 * divides by it.
 */
#include "fight/quendal/QnVector4.h"

#include <vector>

#include "fight/quendal/QnMath.h"
#include "fight/quendal/QnMatrix4x4.h"
#include "fight/quendal/QnVector.h"
#include "platform/engine/StringFormat.h"

namespace Quendal {

QnVector4 QnVector4::Normalize(const QnVector4& v) {
    FP factor = FP::One / v.magnitude();
    return v * factor;
}

QnVector4 QnVector4::ClampMagnitude(const QnVector4& v, FP maxLength) {
    // (1, 1, 1, 1) has squared length 4; with maxLength 1 it is scaled to 0.5 on each axis.
    if (v.sqrMagnitude() > maxLength * maxLength) return Normalize(v) * maxLength;
    return v;
}

QnVector4 QnVector4::Lerp(const QnVector4& from, const QnVector4& to, FP percent) {
    return from + (to - from) * QnMath::Clamp01(percent);
}

QnVector4 QnVector4::Min(const QnVector4& a, const QnVector4& b) {
    return {QnMath::Min(a.x, b.x), QnMath::Min(a.y, b.y), QnMath::Min(a.z, b.z), QnMath::Min(a.w, b.w)};
}

QnVector4 QnVector4::Max(const QnVector4& a, const QnVector4& b) {
    return {QnMath::Max(a.x, b.x), QnMath::Max(a.y, b.y), QnMath::Max(a.z, b.z), QnMath::Max(a.w, b.w)};
}

QnVector4 QnVector4::Transform(const QnVector4& v, const QnMatrix4x4& m) {
    // w weighs the fourth row: with w = 1 that row is added in full, which moves a point, and with
    // w = 0 it drops out, as suits a direction.
    return {v.x * m.M11 + v.y * m.M21 + v.z * m.M31 + v.w * m.M41,
            v.x * m.M12 + v.y * m.M22 + v.z * m.M32 + v.w * m.M42,
            v.x * m.M13 + v.y * m.M23 + v.z * m.M33 + v.w * m.M43,
            v.x * m.M14 + v.y * m.M24 + v.z * m.M34 + v.w * m.M44};
}

// Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
QnVector QnVector4::ToQnVector() const { return {x, y, z}; }

std::string QnVector4::ToString() const {
    std::vector<Engine::FormatArg> args{Engine::FormatArg(x._floatValue), Engine::FormatArg(y._floatValue),
                                        Engine::FormatArg(z._floatValue), Engine::FormatArg(w._floatValue)};
    return Engine::CompositeFormat("({0:f1}, {1:f1}, {2:f1}, {3:f1})", args);
}

}  // namespace Quendal

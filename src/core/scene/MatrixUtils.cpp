/*
 * Takes a transform matrix apart: scale from column lengths, position from the last column,
 * rotation from columns 1 and 2. Matrix4x4 combines the three getters and writes their results to
 * a transform.
 */
#include "core/scene/MatrixUtils.h"

#include <cmath>

using Engine::Quaternion;
using Engine::Vector3;

Vector3 MatrixUtils::GetScale(const Engine::Matrix4x4& m) {
    return {Vector3(m(0, 0), m(1, 0), m(2, 0)).magnitude(), Vector3(m(0, 1), m(1, 1), m(2, 1)).magnitude(),
            Vector3(m(0, 2), m(1, 2), m(2, 2)).magnitude()};
}

Vector3 MatrixUtils::GetPostion(const Engine::Matrix4x4& m) { return {m(0, 3), m(1, 3), m(2, 3)}; }

Quaternion MatrixUtils::GetRotation(const Engine::Matrix4x4& m) {
    Vector3 u{m(0, 1), m(1, 1), m(2, 1)};
    Vector3 f{m(0, 2), m(1, 2), m(2, 2)};
    Vector3 forward{f.x, f.y, std::abs(f.z)};
    // A zero vector has no direction to look along, so this case must leave before LookRotation.
    if (forward.x == 0 && forward.y == 0 && forward.z == 0) return Quaternion::identity();
    Quaternion q = Quaternion::LookRotation(forward, {u.x, std::abs(u.y), u.z});
    if (u.y < 0 || f.z < 0) q = Quaternion::Inverse(q);
    return q;
}

bool MatrixUtils::IsMirrored(const Engine::Matrix4x4& m) {
    Vector3 r0 = Vector3(m(0, 0), m(0, 1), m(0, 2)).normalized();
    Vector3 r1 = Vector3(m(1, 0), m(1, 1), m(1, 2)).normalized();
    Vector3 r2 = Vector3(m(2, 0), m(2, 1), m(2, 2)).normalized();
    // Written as a negated `>=` so that a NaN product counts as mirrored; a plain `< 0` would
    // report false for it.
    return !(Vector3::Dot(Vector3::Cross(r0, r1), r2) >= 0);
}

void MatrixUtils::Matrix4x4(Engine::Transform& transform, const Engine::Matrix4x4& m) {
    transform.SetLocalScale(GetScale(m));
    transform.SetRotation(GetRotation(m));
    transform.SetPosition(GetPostion(m));
}

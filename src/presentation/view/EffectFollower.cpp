/*
 * Moves an effect along with up to four source transforms, each with its own budget of copies. A
 * step starts from the effect's current pose, replaces the aspects that have a live source and
 * copies left, and writes the pose back. Scale is settled before rotation, because its signs
 * decide whether the rotation is mirrored.
 */
#include "presentation/view/EffectFollower.h"

#include <cmath>

#include "core/scene/SceneNodeExtension.h"

namespace Vantor {

using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Vector3;

namespace {
// Compared with squared lengths, so it stands for a length of about 1e-6.
constexpr float kTiny = 1e-12f;

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Any unit vector at right angles to v (v non-zero).
Vector3 Perpendicular(Vector3 v) {
    // Crossing with a nearly parallel axis would give almost zero, so a v mostly along x, such as
    // (1, 0, 0), is crossed with up instead.
    Vector3 axis = std::fabs(v.x) < 0.9f * v.magnitude() ? Vector3::right() : Vector3::up();
    return Vector3::Cross(v, axis).normalized();
}
}  // namespace

Quaternion EffectFollower::RotationOf(const Matrix4x4& m) {
    Vector3 c[3];
    for (int i = 0; i < 3; ++i) c[i] = {m(0, i), m(1, i), m(2, i)};
    if (Vector3::Dot(c[0], Vector3::Cross(c[1], c[2])) < 0)
        for (auto& v : c) v.x = -v.x;
    // Forward from the z column (or the other two), up from the y column made perpendicular.
    Vector3 z = c[2];
    // A zero scale on z leaves no z column; the cross product of the other two restores its
    // direction.
    if (z.sqrMagnitude() < kTiny) z = Vector3::Cross(c[0], c[1]);
    if (z.sqrMagnitude() < kTiny) z = Vector3::forward();
    z = z.normalized();
    Vector3 y = c[1] - z * Vector3::Dot(c[1], z);
    if (y.sqrMagnitude() < kTiny) y = Vector3::Cross(z, c[0]);
    if (y.sqrMagnitude() < kTiny) y = Perpendicular(z);
    return Quaternion::LookRotation(z, y.normalized());
}

void EffectFollower::Execute() {
    if (visible) Follow();
}

void EffectFollower::Follow() {
    auto own = Own();
    Vector3 p = own->position();
    Vector3 s = own->localScale();
    Quaternion r = own->rotation();
    // A copy is used up only while the source is alive. At 0 the follower keeps its last value for
    // this aspect.
    if (auto src = Source(ScaleTransform); src && ScaleFollowerCount > 0) {
        --ScaleFollowerCount;
        Vector3 w = src->worldScale();
        s = {std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)};
    }
    if (auto dir = Source(DirectionTransform); dir && DirectionFollowerCount > 0) {
        --DirectionFollowerCount;
        Vector3 w = dir->worldScale();
        // Only signs are taken: s = (2, 2, 2) with a source scale of (-3, 1, 1) becomes (-2, 2,
        // 2).
        s = {s.x * Sign(w.x), s.y * Sign(w.y), s.z * Sign(w.z)};
    }
    if (auto rot = Source(RotationTransform); rot && RotationFollowerCount > 0) {
        --RotationFollowerCount;
        Matrix4x4 m1 = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), s);
        Matrix4x4 m2 = Matrix4x4::TRS(Vector3::zero(), rot->rotation(), rot->worldScale());
        // m1 is diagonal, so the product scales the source's columns by s. With s = (-1, 1, 1) and
        // an unscaled source turned 30 degrees about z, the result is -30 degrees.
        r = RotationOf(m2 * m1.transpose());
    }
    if (auto pos = Source(PositionTransform); pos && PositionFollowerCount > 0) {
        --PositionFollowerCount;
        p = pos->TransformPoint({offsetX, offsetY, 0});
    }
    own->SetLocalScale(s);
    own->SetRotation(r);
    own->SetPosition(p);
    if (auto layer = LayerSceneNode.lock(); layer && layer->IsAlive()) own->sceneObject()->SetLayer(layer->layer());
}

namespace {
// Pooled objects switch their effect followers on and off with their other parts.
const SceneNodeExtension::SwitchedKind kSwitched(SceneNodeExtension::SwitchStage::EffectFollower, [](Engine::Component& c) {
    // The cast also matches classes derived from EffectFollower, but not a plain PositionFollower.
    return dynamic_cast<EffectFollower*>(&c) != nullptr;
});
}  // namespace

}  // namespace Vantor

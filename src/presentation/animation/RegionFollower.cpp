/*
 * Keeps a node on a region attachment of a skeleton. Resolve turns the slot and attachment names
 * into point and boneIndex; FollowStep calls it while point is null, then combines the bone's
 * matrix with the attachment's offset and writes the node's transform. Code that changes the names
 * or the renderer must clear point, or the old attachment and bone stay in use.
 */
#include "presentation/animation/RegionFollower.h"

#include <cmath>
#include <numbers>

#include "core/scene/MatrixUtils.h"
#include "core/scene/SceneNodeExtension.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {

using Engine::Matrix4x4;
using Engine::Vector3;

std::vector<const Engine::Skeletal::RegionAttachment*> RegionFollower::skinEntries;

namespace {
// Zero counts as positive, so a matrix entry of 0, as after a quarter turn, does not scale the
// node to nothing.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

void RegionFollower::LogOnce(const std::string& message) {
    // Resolution is retried every late update; each failure is logged once until it resolves.
    if (_logged.insert(message).second) Engine::PlatformLog::Error(message);
}

void RegionFollower::Initialize() {
    auto r = skeletonRenderer.lock();
    valid = r && r->IsAlive() && r->valid();
    if (valid) Resolve();
}

void RegionFollower::Resolve() {
    // Both callers have checked that the renderer is alive and valid, so it is used here without a
    // test.
    auto r = skeletonRenderer.lock();
    if (!_subscribed) {
        r->OnRebuild.Add([] {});
        _subscribed = true;
    }
    skeletonTransform = r->transform();
    skeletonTransformIsParent = transform()->parent() == r->transform();
    auto& skeleton = r->skeleton();
    const auto& data = skeleton.data();
    point = nullptr;
    int slot = data.FindSlot(slotName);
    // With -1 the point stays null too, and FollowStep returns before it indexes the bones.
    boneIndex = slot >= 0 ? data.slots[static_cast<size_t>(slot)].bone : -1;
    const auto* skin = skeleton.skin();
    if (!skin) {
        // Without a current skin the skeleton's own lookup (its default skin) still answers.
        LogOnce("skin  is  null " + data.name);
    } else if (slot >= 0) {
        // The list is shared by all followers and holds entries just for this search.
        skinEntries = skin->EntriesForSlot(slot);
        for (const auto* a : skinEntries)
            if (a->name == attachmentName) point = a;
        skinEntries.clear();
    }
    // Also covers an attachment that the current skin lacks.
    if (!point && slot >= 0) point = skeleton.GetAttachment(slot, attachmentName);
    if (!point) LogOnce(data.name + " not find slot, slot = " + slotName + ", attachmentName=" + attachmentName);
    else _logged.clear();
}

void RegionFollower::FollowStep() {
    auto r = skeletonRenderer.lock();
    valid = r && r->IsAlive() && r->valid();
    if (!valid) return;
    if (!point) {
        if (slotName.empty()) return;
        Resolve();
        if (!point) return;
    }
    const auto& bone = r->skeleton().bones()[static_cast<size_t>(boneIndex)];
    Matrix4x4 m = Matrix4x4::identity();
    m(0, 0) = bone.a;
    m(0, 1) = bone.b;
    m(1, 0) = bone.c;
    m(1, 1) = bone.d;
    // With a = d = 2, b = c = 0, bone at (10, 5) and point at (3, 1), the result is (16, 7).
    m(0, 3) = bone.a * point->x + bone.b * point->y + bone.worldX;
    m(1, 3) = bone.c * point->x + bone.d * point->y + bone.worldY;
    auto t = transform();
    // The matrix is in skeleton space, which is the node's local space when the skeleton is its
    // parent.
    if (skeletonTransformIsParent) {
        t->SetLocalPosition(MatrixUtils::GetPostion(m));
        if (followRotation) {
            Vector3 s = MatrixUtils::GetScale(m);
            // The signs restore a mirrored axis.
            t->SetLocalScale({s.x * point->scaleX * Sign(m(0, 0)), s.y * point->scaleY * Sign(m(1, 1)), s.z});
            Vector3 e = MatrixUtils::GetRotation(m).eulerAngles();
            t->SetLocalRotation(Engine::Quaternion::Euler(e.x, e.y, e.z + point->rotation));
        }
    } else {
        auto st = skeletonTransform.lock();
        Matrix4x4 w = (st ? st->localToWorldMatrix() : Matrix4x4::identity()) * m;
        t->SetPosition(MatrixUtils::GetPostion(w));
        if (followRotation) {
            Vector3 s = MatrixUtils::GetScale(w);
            t->SetLocalScale({s.x * Sign(w(0, 0)), s.y * Sign(w(1, 1)), s.z});
            t->SetRotation(MatrixUtils::GetRotation(w));
        }
    }
}

float RegionFollower::GetSlotToBoneWorldRotation() {
    // Steps first so that the angle fits the current pose.
    FollowStep();
    auto t = transform();
    Vector3 from = t->position();
    // The node's x axis in world space gives the angle in degrees; pointing straight up is 90.
    Vector3 to = t->TransformPoint({1, 0, 0});
    return std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi_v<float>;
}

namespace {
// Pooled objects switch their region followers on and off with their other parts.
const SceneNodeExtension::SwitchedKind kSwitched(SceneNodeExtension::SwitchStage::RegionFollower, [](Engine::Component& c) {
    return dynamic_cast<RegionFollower*>(&c) != nullptr;
});
}  // namespace

}  // namespace Vantor

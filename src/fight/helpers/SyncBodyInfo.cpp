/*
 * Setup pairs the colliders below the component with the fixtures of a physics body and builds a
 * pooled record tree for them; UpdateInfo then overwrites that tree with the current pose,
 * normally from LateUpdate. CloneBodyInfo and UpdateBody read the tree afterwards. The pairing is
 * by index: collides[i] feeds body->fixtures[i], so the two lists must be changed together. An
 * empty body means there is nothing to capture, and the methods test for it.
 */
#include "fight/helpers/SyncBodyInfo.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "core/scene/MatrixUtils.h"
#include "core/scene/TransformExtension.h"
#include "fight/helpers/BodyExtensions.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QnMath.h"
#include "platform/engine/SceneObject.h"

namespace {

// A shared pointer can still be set after its engine object was destroyed, so both are tested.
bool Gone(const std::shared_ptr<Engine::Transform>& t) { return !t || !t->IsAlive(); }

}  // namespace

// Drops the component's own reference as well, so it can't write into a record the pool has handed
// to someone else. The colliders go with the tree to keep the index pairing.
void SyncBodyInfo::ReturnTree() {
    if (body) BodyInfo::Return(body);
    body.reset();
    collides.clear();
}

std::shared_ptr<SyncBodyInfo> SyncBodyInfo::Setup(const std::shared_ptr<Engine::Transform>& bodyTf,
                                                  const std::shared_ptr<Engine::Transform>& skeletonTf,
                                                  int32_t bodyId) {
    CheckAlive();
    auto self = std::static_pointer_cast<SyncBodyInfo>(shared_from_this());
    ReturnTree();
    bodyTransform = bodyTf;
    skeletonTransform = skeletonTf;
    auto manager = Quendal::Physics2DWorldManager::instance.load();
    if (!manager) return self;
    auto world = manager->world;
    // Declared outside the if so that the lock lasts until Setup returns, covering both the body
    // lookup and the walk over its fixtures.
    std::unique_lock<std::recursive_mutex> hold;
    if (world) hold = world->HoldSteps();
    auto found = manager->GetBody(bodyId);
    if (!found) return self;
    // Several fixtures may share one path, so each path keeps a list. Fixtures without a path
    // can't be matched to a collider and are left out.
    std::map<std::string, std::vector<std::shared_ptr<Quendal::Fixture>>> groups;
    for (const auto& f : found->FixtureList())
        if (f && !f->Path.empty()) groups[f->Path].push_back(f);

    auto top = BodyInfo::pool().Get();
    top->transform = bodyTf;
    top->body = found;
    collides = sceneObject()->FindComponentsBelow<Engine::Collider>(false);
    follower.clear();
    for (const auto& c : collides) {
        auto rec = BodyInfo::pool().Get();
        rec->transform = c->transform();
        rec->hasPath = true;
        rec->path = TransformExtension::GetPath(*c->transform(), skeletonTf.get());
        if (auto g = groups.find(rec->path); g != groups.end()) rec->fixture2ds = g->second;
        top->fixtures.push_back(std::move(rec));
    }
    // Set last: if building the tree throws, body is still empty and UpdateInfo does nothing.
    body = std::move(top);
    return self;
}

void SyncBodyInfo::UpdateInfo() {
    CheckAlive();
    if (Gone(bodyTransform) || !body) return;
    const Engine::Transform& root = *bodyTransform;
    Engine::Vector3 p = root.position();
    Engine::Vector3 s = root.worldScale();
    body->x = BodyInfo::ToUnits(p.x);
    body->y = BodyInfo::ToUnits(p.y);
    body->scaleX = BodyInfo::ToUnits(s.x);
    body->scaleY = BodyInfo::ToUnits(s.y);
    body->angle = BodyInfo::ToUnits(Quendal::QnMath::NormalizeAngle(Quendal::FP(root.eulerAngles().z)).AsFloat());
    Engine::Matrix4x4 toLocal = root.worldToLocalMatrix();
    // Both lists are public and may differ in length, so only the common part is paired.
    size_t n = std::min(collides.size(), body->fixtures.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& c = collides[i];
        const auto& rec = body->fixtures[i];
        // A destroyed collider is skipped, and its record keeps the last pose captured.
        if (!c || !c->IsAlive() || !rec) continue;
        Engine::Matrix4x4 r = toLocal * c->transform()->localToWorldMatrix();
        Engine::Vector3 pos = MatrixUtils::GetPostion(r);
        Engine::Quaternion q = MatrixUtils::GetRotation(r);
        Engine::Vector3 scale = MatrixUtils::GetScale(r);
        // The mirror sign is read from the diagonal: a scale.x of 2 with r(0, 0) = -2 is stored as
        // ToUnits(-2).
        float sx = r(0, 0) < 0 ? -1.0f : 1.0f;
        float sy = r(1, 1) < 0 ? -1.0f : 1.0f;
        rec->scaleX = BodyInfo::ToUnits(scale.x * sx);
        rec->scaleY = BodyInfo::ToUnits(scale.y * sy);
        rec->x = BodyInfo::ToUnits(pos.x);
        rec->y = BodyInfo::ToUnits(pos.y);
        rec->angle = BodyInfo::ToUnits(q.eulerAngles().z);
    }
    // Called after the whole tree is written, so the callback sees one complete pose; it isn't
    // called when the capture was skipped.
    if (onLateUpdate) onLateUpdate();
}

std::shared_ptr<BodyInfo> SyncBodyInfo::CloneBodyInfo() const {
    CheckAlive();
    if (!body) throw std::logic_error("CloneBodyInfo: the component has no record (Setup found no body)");
    return body->Clone();
}

// The step lock is held for the whole sync, so body and fixtures change together between two
// steps.
void SyncBodyInfo::UpdateBody(bool syncBody) {
    CheckAlive();
    if (!body || !body->body) throw std::logic_error("UpdateBody: the component has no record (Setup found no body)");
    auto world = body->body->World();
    std::unique_lock<std::recursive_mutex> hold;
    if (world) hold = world->HoldSteps();
    BodyExtensions::SyncBodyAndFixtureInfo(*body->body, *body, syncBody);
}

// Once followers are added, this stops capturing and UpdateInfo has to be called explicitly, when
// the bones are in place.
void SyncBodyInfo::LateUpdate() {
    if (follower.empty()) UpdateInfo();
}

void SyncBodyInfo::OnDestroy() {
    onLateUpdate = nullptr;
    ReturnTree();
}

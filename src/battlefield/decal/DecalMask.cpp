/*
 * Keeps the list of enabled masks and gives a mask its polygon collider on a named child object.
 * Enabling adds the mask to the list and disabling takes it out. The child is looked up or built
 * when the collider is first asked for, and destroyed with the mask.
 */
#include "battlefield/decal/DecalMask.h"

#include <algorithm>

#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"

std::vector<std::shared_ptr<DecalMask>> DecalMask::AllDecalMasks;

namespace {
const Engine::ResetRegistry::Join kResetJoin("DecalMask", Engine::ResetRegistry::Stage::System,
                                             &DecalMask::ResetForTests);
}  // namespace

std::shared_ptr<Engine::PolygonCollider> DecalMask::polygon2d() {
    // The cached collider may have been destroyed since, in which case the child is searched for
    // again.
    if (_polygon2d && _polygon2d->IsAlive()) return _polygon2d;
    auto t = transform();
    std::shared_ptr<Engine::SceneObject> child;
    for (int i = 0; i < t->childCount() && !child; ++i) {
        auto c = t->GetChild(i)->sceneObject();
        if (c->name() == kColliderName) child = c;
    }
    if (!child) {
        child = Engine::SceneObject::New(kColliderName);
        // With an identity local transform, the child's space is the mask's own space.
        child->transform()->SetParent(t, false);
        child->transform()->SetLocalPosition(Engine::Vector3::zero());
        child->transform()->SetLocalRotation(Engine::Quaternion::identity());
        child->transform()->SetLocalScale(Engine::Vector3::one());
    }
    _polygon2d = child->FindComponent<Engine::PolygonCollider>();
    if (!_polygon2d) _polygon2d = child->AddComponent<Engine::PolygonCollider>();
    return _polygon2d;
}

void DecalMask::OnEnable() {
    auto self = std::static_pointer_cast<DecalMask>(shared_from_this());
    // A repeated enable must not list the mask twice, since OnDisable erases a single entry.
    if (std::find(AllDecalMasks.begin(), AllDecalMasks.end(), self) == AllDecalMasks.end())
        AllDecalMasks.push_back(std::move(self));
}

void DecalMask::OnDisable() {
    auto it = std::find_if(AllDecalMasks.begin(), AllDecalMasks.end(), [this](auto& m) { return m.get() == this; });
    if (it != AllDecalMasks.end()) AllDecalMasks.erase(it);
}

void DecalMask::OnDestroy() {
    // Searched by name rather than through polygon2d(), which would create a missing child just to
    // destroy it.
    auto t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        auto c = t->GetChild(i)->sceneObject();
        if (c->name() == kColliderName) {
            Engine::Object::Destroy(c.get());
            break;
        }
    }
    _polygon2d.reset();
}

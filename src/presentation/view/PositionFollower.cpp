/*
 * Copies scale, rotation and position from independent sources, each of which may be absent.
 * Enabling caches the follower's own objects and enters it in a shared list; disabling takes it
 * out. Execute then works from the cached transform.
 */
#include "presentation/view/PositionFollower.h"

#include "presentation/view/EnabledList.h"

namespace Vantor {

std::vector<std::weak_ptr<PositionFollower>>& PositionFollower::AllObjects() {
    // Allocated once and never freed, so the list stays valid for followers disabled during static
    // destruction.
    static auto* all = new std::vector<std::weak_ptr<PositionFollower>>;
    return *all;
}

std::vector<std::shared_ptr<PositionFollower>> PositionFollower::LiveObjects() { return EnabledList::Live(AllObjects()); }

void PositionFollower::OnEnable() {
    mSceneNode = sceneObject();
    mTransform = transform();
    visible = true;
    // shared_from_this needs the component to be owned by a shared_ptr already.
    EnabledList::Enlist(AllObjects(), std::static_pointer_cast<PositionFollower>(shared_from_this()));
}

void PositionFollower::OnDisable() { EnabledList::Delist(AllObjects(), this); }

std::shared_ptr<Engine::Transform> PositionFollower::Source(const std::weak_ptr<Engine::Transform>& t) {
    auto s = t.lock();
    return s && s->IsAlive() ? s : nullptr;
}

std::shared_ptr<Engine::Transform> PositionFollower::Own() const {
    auto t = mTransform.lock();
    return t && t->IsAlive() ? t : transform();
}

void PositionFollower::Execute() {
    if (!visible || !enabled()) return;
    auto own = Own();
    if (auto s = Source(ScaleTransform)) own->SetLocalScale(s->worldScale());
    if (auto r = Source(RotationTransform)) own->SetRotation(r->rotation());
    // The offset is in the source's local space, so it turns with the source.
    if (auto p = Source(PositionTransform)) own->SetPosition(p->TransformPoint({offsetX, offsetY, 0}));
}

}  // namespace Vantor

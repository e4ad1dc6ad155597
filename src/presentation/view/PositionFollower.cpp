#include "presentation/view/PositionFollower.h"

#include <algorithm>

namespace Vantor {

namespace {
template <class T>
void DropExpired(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}
}  // namespace

std::vector<std::weak_ptr<PositionFollower>>& PositionFollower::AllObjects() {
    static auto* all = new std::vector<std::weak_ptr<PositionFollower>>;
    return *all;
}

std::vector<std::shared_ptr<PositionFollower>> PositionFollower::LiveObjects() {
    std::vector<std::shared_ptr<PositionFollower>> out;
    for (auto& w : AllObjects())
        if (auto f = w.lock()) out.push_back(std::move(f));
    return out;
}

void PositionFollower::OnEnable() {
    mSceneNode = sceneObject();
    mTransform = transform();
    visible = true;
    auto& all = AllObjects();
    DropExpired(all);
    all.push_back(std::static_pointer_cast<PositionFollower>(shared_from_this()));
}

void PositionFollower::OnDisable() {
    auto& all = AllObjects();
    DropExpired(all);
    auto it = std::find_if(all.begin(), all.end(), [this](const auto& w) { return w.lock().get() == this; });
    if (it != all.end()) all.erase(it);
}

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
    if (auto p = Source(PositionTransform)) own->SetPosition(p->TransformPoint({offsetX, offsetY, 0}));
}

}  // namespace Vantor

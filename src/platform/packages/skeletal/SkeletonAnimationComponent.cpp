#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

#include <stdexcept>

#include "platform/engine/Time.h"

namespace Engine::Skeletal {

void SkeletonAnimationComponent::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    CheckAlive();
    if (_skeleton) _skeleton->CheckNotBusy();
    _data = std::move(data);
    _skeleton = _data ? std::make_unique<Skeleton>(_data) : nullptr;
    _state = _data ? std::make_unique<AnimationState>() : nullptr;
    if (_skeleton) _skeleton->ComputeWorld();
    OnRebuild.Invoke();
}

Skeleton& SkeletonAnimationComponent::skeleton() const {
    if (!_skeleton) throw std::logic_error("the skeleton component '" + name() + "' has no skeleton data");
    return *_skeleton;
}

AnimationState& SkeletonAnimationComponent::state() const {
    if (!_state) throw std::logic_error("the skeleton component '" + name() + "' has no skeleton data");
    return *_state;
}

void SkeletonAnimationComponent::Update() {
    if (!isSlotAnim) Update(Time::deltaTime());
}

void SkeletonAnimationComponent::Update(float delta) {
    if (!valid()) return;
    float d = delta * timeScale;
    auto children = slotAnims();
    for (const auto& c : children) c->UpdateState(d);
    _skeleton->Update(d);
    _state->Update(d);
    _state->Apply(*_skeleton);
    auto me = self();
    if (UpdateLocal) UpdateLocal.Invoke(me);
    _skeleton->ComputeWorld();
    if (UpdateWorld) {
        UpdateWorld.Invoke(me);
        _skeleton->ComputeWorld();
    }
    for (const auto& c : children) c->UpdateSkeletonTransform();
    if (UpdateComplete) UpdateComplete.Invoke(me);
}

void SkeletonAnimationComponent::LateUpdate() {
    RendererLateUpdate();
    for (const auto& c : slotAnims()) c->LateUpdate();
}

std::vector<std::shared_ptr<SkeletonAnimationComponent>> SkeletonAnimationComponent::slotAnims() const {
    std::vector<std::shared_ptr<SkeletonAnimationComponent>> out;
    for (const auto& w : _slotAnimList)
        if (auto c = w.lock(); c && c->IsAlive()) out.push_back(c);
    return out;
}

void SkeletonAnimationComponent::AddSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child) {
    CheckAlive();
    if (!child) throw std::invalid_argument("AddSlotAnim: no skeleton component given");
    // Refuse a child that reaches this one through its own slot animations.
    std::vector<std::shared_ptr<SkeletonAnimationComponent>> walk{child};
    for (size_t i = 0; i < walk.size() && walk.size() < 100000; ++i) {
        if (walk[i].get() == this)
            throw std::invalid_argument("AddSlotAnim: '" + child->name() + "' would drive '" + name() + "' in a cycle");
        for (const auto& c : walk[i]->slotAnims()) walk.push_back(c);
    }
    child->isSlotAnim = true;
    child->SetEnabled(false);
    _slotAnimList.push_back(child);
}

void SkeletonAnimationComponent::RemoveSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child) {
    CheckAlive();
    if (!child) return;
    auto before = _slotAnimList.size();
    std::erase_if(_slotAnimList, [&](const auto& w) { return w.lock() == child; });
    if (_slotAnimList.size() == before) return;
    child->isSlotAnim = false;
    if (child->IsAlive()) child->SetEnabled(true);
}

void SkeletonAnimationComponent::UpdateState(float delta) {
    if (!valid()) return;
    float d = delta * timeScale;
    _skeleton->Update(d);
    _state->Update(d);
    _state->Apply(*_skeleton);
}

void SkeletonAnimationComponent::UpdateSkeletonTransform() {
    if (!valid()) return;
    auto me = self();
    if (UpdateLocal) UpdateLocal.Invoke(me);
    _skeleton->ComputeWorld();
    if (UpdateWorld) {
        UpdateWorld.Invoke(me);
        _skeleton->ComputeWorld();
    }
    if (UpdateComplete) UpdateComplete.Invoke(me);
}

void SkeletonAnimationComponent::RendererLateUpdate() {
    if (!valid()) return;
    _skeleton->CheckNotBusy();
    ++_meshBuilds;
}

}  // namespace Engine::Skeletal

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

void SkeletonAnimationComponent::Update() { Update(Time::deltaTime()); }

void SkeletonAnimationComponent::Update(float delta) {
    if (!valid()) return;
    UpdateState(delta);
    UpdateSkeletonTransform();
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

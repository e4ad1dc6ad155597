#pragma once
// The skeletal run time's component: a skeleton posed by an animation state, advanced every
// frame. Nothing is drawn; the "mesh build" of the late update is counted. Main thread only.
//
// Update(delta), when valid: d = delta × timeScale; advance the skeleton and the state by d and
// apply the state; raise UpdateLocal, compute the world transforms; when UpdateWorld has
// subscribers, raise it and compute them again; raise UpdateComplete.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/packages/skeletal/AnimationState.h"
#include "platform/packages/skeletal/Skeleton.h"

namespace Engine::Skeletal {

class SkeletonAnimationComponent : public Behaviour {
public:
    using Hook = Engine::Event<std::shared_ptr<SkeletonAnimationComponent>>;

    // Builds a new skeleton and animation state from the data (null clears them) and raises
    // OnRebuild.
    void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return _data; }
    // A skeleton exists.
    bool valid() const { return _skeleton != nullptr; }
    // The skeleton and state; logic_error when not valid.
    Skeleton& skeleton() const;
    AnimationState& state() const;

    float timeScale = 1;
    Hook UpdateLocal, UpdateWorld, UpdateComplete;
    Engine::Event<> OnRebuild;

    void Update() override;
    void LateUpdate() override { RendererLateUpdate(); }
    virtual void Update(float delta);
    // Advances this skeleton and its state by delta × timeScale and applies the state.
    void UpdateState(float delta);
    // UpdateLocal, world transforms, UpdateWorld and again, UpdateComplete.
    void UpdateSkeletonTransform();
    // Builds the mesh from the current pose (counted).
    void RendererLateUpdate();
    int meshBuilds() const { return _meshBuilds; }

protected:
    std::shared_ptr<SkeletonAnimationComponent> self() {
        return std::static_pointer_cast<SkeletonAnimationComponent>(shared_from_this());
    }

private:
    std::shared_ptr<const SkeletonData> _data;
    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<AnimationState> _state;
    int _meshBuilds = 0;
};

}  // namespace Engine::Skeletal

#pragma once
// The skeletal run time's component: a skeleton posed by an animation state, advanced every
// frame. Nothing is drawn; the "mesh build" of the late update is counted. Main thread only.
//
// Update(delta), when valid: d = delta × timeScale; each slot animation (a child skeleton it
// drives) runs UpdateState(d); its own skeleton and state advance by d and the state is
// applied; UpdateLocal, the world transforms, UpdateWorld and again when it has subscribers;
// each slot animation's UpdateSkeletonTransform; UpdateComplete. The late update builds the
// mesh, then runs each slot animation's late update. A component driven as a slot animation
// (isSlotAnim) does not update itself.
#include <memory>
#include <vector>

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
    Hook UpdateSlotAnim;  // declared for scripts; never raised
    bool isSlotAnim = false;

    // Drives the child from this one: it is marked isSlotAnim, disabled and appended. The
    // component itself, or one that already drives this one (directly or not), is
    // invalid_argument (it would update itself without end).
    void AddSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child);
    // Undoes AddSlotAnim (nothing for a child it does not drive).
    void RemoveSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child);
    std::vector<std::shared_ptr<SkeletonAnimationComponent>> slotAnims() const;
    void OnDestroy() override { _slotAnimList.clear(); }
    Engine::Event<> OnRebuild;

    void Update() override;
    void LateUpdate() override;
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
    std::vector<std::weak_ptr<SkeletonAnimationComponent>> _slotAnimList;
};

}  // namespace Engine::Skeletal

#pragma once
// The skeletal run time's component: a skeleton posed by an animation state, advanced every
// frame. Nothing is drawn; the "mesh build" of the late update is counted. Main thread only.
//
// Update(delta), when valid: d = delta × timeScale; each slot animation (a child skeleton it
// drives) runs UpdateState(d); its own skeleton and state advance by d and the state is
// applied; UpdateLocal, the world transforms, UpdateWorld and again when it has subscribers;
// each slot animation's UpdateSkeletonTransform; the slot nodes reordered when the draw order
// changed; UpdateComplete. The late update builds the mesh, then runs each slot animation's
// late update. A component driven as a slot animation (isSlotAnim) does not update itself.
//
// Slot nodes: scene objects drawn between the parts of the render separator on this object,
// each standing for one separator slot. Reordering gives, for the i-th separator slot in draw
// order at draw-order index r, its node's sorting group the order r and the separator's part i
// the order r - 1 on its mesh renderer; the part after the last separator slot gets the last
// r + 1. A separator slot without a node moves no group (its part is ordered all the same).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/SortingGroup.h"
#include "platform/packages/skeletal/AnimationState.h"
#include "platform/packages/skeletal/RenderSeparator.h"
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
    void OnDestroy() override {
        _slotAnimList.clear();
        _slotNodeList.clear();
    }

    // Registers the sorting group standing for the slot and marks the draw order changed. A
    // slot that already has one is invalid_argument, before anything changes.
    void RegisterSlotNode(const std::string& slotName, const std::shared_ptr<SortingGroup>& group);
    bool HasSlotNode(const std::string& slotName) const { return _slotNodeList.contains(slotName); }
    // Slot name -> sorting group (destroyed groups left out).
    std::map<std::string, std::shared_ptr<SortingGroup>> slotNodes() const;
    // The followers placed with slot nodes (kept here, moved by themselves).
    void AddSlotNodeFollower(const std::shared_ptr<Behaviour>& follower) { _followerList.push_back(follower); }
    std::vector<std::shared_ptr<Behaviour>> slotNodeFollowers() const;
    // The render separator on this object, kept once found (null without one).
    std::shared_ptr<RenderSeparator> separator();
    // The separator's slots in draw order: each slot of the draw order gets its index there as
    // RenderIndex and the list is sorted by it. Empty without a separator or skeleton.
    const std::vector<Slot*>& GetSeparatorSlotOrder();
    // The reordering described above (nothing without a separator).
    void UpdateSlotNodeOrder();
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
    std::map<std::string, std::weak_ptr<SortingGroup>> _slotNodeList;
    std::vector<std::weak_ptr<Behaviour>> _followerList;
    std::weak_ptr<RenderSeparator> _separator;
    std::vector<Slot*> _separatorSlots;
};

}  // namespace Engine::Skeletal

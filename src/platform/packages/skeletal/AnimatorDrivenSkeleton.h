#pragma once
// The skeletal run time's skeleton whose bones follow an animation state machine (the Animator
// on the same object), with a manual mode in which an outside driver updates it in three
// steps: ManualUpdate on the main thread, the world transforms on a worker (see
// ManualSkeletonPass), and ManualLateUpdate on the main thread.
//
// ManualUpdate: nothing (false) when not valid or frozen; otherwise the translator applies the
// machine's current states; a manual skeleton without UpdateLocal or UpdateWorld subscribers
// stops there and its world transforms, separator order and UpdateComplete wait for the worker
// (FinishAsyncUpdate); any other raises UpdateLocal, computes the world transforms, raises
// UpdateWorld and computes them again when it has subscribers, then UpdateComplete.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/packages/skeletal/Skeleton.h"

namespace Engine::Skeletal {

class AnimatorDrivenSkeleton;

// Applies the state machine's current states to a skeleton: each layer's clip, by name, is
// the skeleton animation posed at the state's normalised time.
class Translator {
public:
    std::shared_ptr<Animator> animator() const { return _animator.lock(); }
    void Initialize(const std::shared_ptr<Animator>& animator) { _animator = animator; }
    void Apply(Skeleton& skeleton) const;

private:
    std::weak_ptr<Animator> _animator;
};

class AnimatorDrivenSkeleton : public Behaviour {
public:
    using Hook = Engine::Event<std::shared_ptr<AnimatorDrivenSkeleton>>;

    bool isManual = false;
    bool isFreeze = false;
    bool previewing = false;
    bool isSlotAnim = false;
    Engine::Event<const MachineClipEvent&> AnimationEventCallback;
    Hook UpdateLocal, UpdateWorld, UpdateComplete;

    void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    bool valid() const { return _skeleton != nullptr; }
    Skeleton& skeleton() const;
    // Null until Initialize has found a valid skeleton.
    const Translator* translator() const { return _translator.get(); }

    // Runs the run time's initialisation when not valid yet or when overwrite is set; once
    // valid, creates the translator if missing with the Animator on this object.
    void Initialize(bool overwrite);

    void Update() override;
    void LateUpdate() override;
    bool ManualUpdate();
    bool IsCanAsyncUpdate() const;
    // The worker's step: the world transforms only.
    void ComputeWorldOnWorker();
    // After the worker has joined: the separator order and UpdateComplete of an asynchronous
    // update (nothing when the last ManualUpdate finished on the main thread).
    void FinishAsyncUpdate();
    void ManualLateUpdate();
    void UpdateTranslator();
    void UpdateBones();
    void AnimationEvent(const MachineClipEvent& record);
    // Marks the slot's attachment inactive (drawn by a child object instead); without a
    // skeleton, logs an error with the object's path.
    void AddSlotNode(const std::string& slotName);
    void AddSlotAnim(const std::shared_ptr<Behaviour>&) {}
    void RemoveSlotAnim(const std::shared_ptr<Behaviour>&) {}
    int meshBuilds() const { return _meshBuilds; }
    // The separator's slots in draw order: each slot's RenderIndex becomes its draw-order
    // index, and on any change the list is sorted by it. Empty without a separator.
    const std::vector<Slot*>& GetSeparatorSlotOrder();

    void OnDestroy() override;

private:
    std::shared_ptr<AnimatorDrivenSkeleton> self() {
        return std::static_pointer_cast<AnimatorDrivenSkeleton>(shared_from_this());
    }
    std::shared_ptr<const SkeletonData> _data;
    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<Translator> _translator;
    int _clipEventsHandler = 0;
    std::weak_ptr<Animator> _eventsFrom;
    bool _asyncPending = false;
    void UpdateSeparatorSlotOrder();
    std::vector<Slot*> _separatorSlots;
    std::vector<std::string> _separatorNames;  // what _separatorSlots was built from
    int _meshBuilds = 0;
};

}  // namespace Engine::Skeletal

/*
 * Drives a skeleton from the Animator on the same object and keeps child objects ordered around
 * its separator slots. An update poses the bones through the translator, computes world transforms
 * with the hooks around them, reorders the siblings and then raises UpdateComplete. In the
 * asynchronous case ManualUpdate stops after the pose, and the caller runs ComputeWorldOnWorker
 * and then FinishAsyncUpdate. The _asyncPending flag carries that unfinished state between the
 * calls.
 */
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/packages/skeletal/BoneUpdate.h"
#include "platform/packages/skeletal/RenderSeparator.h"

#include <algorithm>

namespace Engine::Skeletal {

// Resets the bones first, so without a live animator or a controller the skeleton shows its setup
// pose. Layers run in index order and a later one replaces an earlier one on the same bone
// property. A state whose clip name is empty or unknown to the skeleton is skipped.
void Translator::Apply(Skeleton& skeleton) const {
    auto animator = _animator.lock();
    auto& bones = skeleton.bones();
    for (auto& b : bones) b.ResetToSetupPose();
    if (!animator || !animator->IsAlive() || !animator->controller()) return;
    for (int l = 0; l < animator->layerCount(); ++l) {
        const auto& state = animator->currentState(l);
        auto anim = state.clip.empty() ? nullptr : skeleton.data().FindAnimation(state.clip);
        if (!anim) continue;
        float t = animator->GetCurrentStateInfo(l).normalizedTime;
        // Keeps only the fraction of the normalised time, so every clip wraps: 2.25 with a
        // duration of 2 samples at 0.5.
        float time = anim->duration > 0 ? (t - std::floor(t)) * anim->duration : 0;
        for (const auto& tl : anim->timelines) {
            Bone& b = bones[static_cast<size_t>(tl.bone)];
            float v = tl.Sample(time);
            switch (tl.property) {
                case BoneTimeline::Property::Rotate: b.rotation = b.data->rotation + v; break;
                case BoneTimeline::Property::X: b.x = b.data->x + v; break;
                case BoneTimeline::Property::Y: b.y = b.data->y + v; break;
            }
        }
    }
}

// The busy check comes before _data changes. Null data is accepted and leaves the component
// without a skeleton, so valid() turns false.
void AnimatorDrivenSkeleton::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    CheckAlive();
    if (_skeleton) _skeleton->CheckNotBusy();
    _data = std::move(data);
    Initialize(true);
}

Skeleton& AnimatorDrivenSkeleton::skeleton() const {
    if (!_skeleton) throw std::logic_error("the skeleton '" + name() + "' has no skeleton data");
    return *_skeleton;
}

void AnimatorDrivenSkeleton::Initialize(bool overwrite) {
    CheckAlive();
    if (!valid() || overwrite) {
        if (_skeleton) _skeleton->CheckNotBusy();
        _skeleton = _data ? std::make_unique<Skeleton>(_data) : nullptr;
        if (_skeleton) _skeleton->ComputeWorld();
    }
    if (!valid()) return;
    auto animator = sceneObject()->FindComponent<Animator>();
    if (!_translator) _translator = std::make_unique<Translator>();
    _translator->Initialize(animator);
    // Drops the earlier subscription before adding a new one; otherwise each repeated Initialize
    // would deliver every clip event once more.
    if (auto old = _eventsFrom.lock(); old && old->IsAlive()) old->clipEvents.Remove(_clipEventsHandler);
    _eventsFrom = animator;
    if (animator) {
        // A weak pointer, so the animator's handler list does not keep this component alive.
        std::weak_ptr<AnimatorDrivenSkeleton> me = self();
        _clipEventsHandler = animator->clipEvents.Add([me](const MachineClipEvent& e) {
            if (auto s = me.lock(); s && s->IsAlive()) s->AnimationEvent(e);
        });
    }
}

void AnimatorDrivenSkeleton::OnDestroy() {
    if (auto a = _eventsFrom.lock(); a && a->IsAlive()) a->clipEvents.Remove(_clipEventsHandler);
}

void AnimatorDrivenSkeleton::Update() {
    if (!isManual) ManualUpdate();
}

void AnimatorDrivenSkeleton::LateUpdate() {
    if (!isManual) ManualLateUpdate();
}

// A subscriber to either hook forces the synchronous path, because ComputeWorldOnWorker raises no
// hooks.
bool AnimatorDrivenSkeleton::IsCanAsyncUpdate() const { return isManual && !UpdateLocal && !UpdateWorld; }

bool AnimatorDrivenSkeleton::ManualUpdate() {
    if (!valid() || isFreeze) return false;
    _skeleton->CheckNotBusy();
    // The pose must be in place before UpdateLocal is raised, so that subscribers can adjust the
    // bones before the world transforms use them.
    UpdateTranslator();
    if (IsCanAsyncUpdate()) {
        _asyncPending = true;
        return true;
    }
    _asyncPending = false;
    auto me = self();
    ComputeWorldWithHooks(*_skeleton, UpdateLocal, UpdateWorld, me);
    UpdateSeparatorSlotOrder();
    if (UpdateComplete) UpdateComplete.Invoke(me);
    return true;
}

void AnimatorDrivenSkeleton::ComputeWorldOnWorker() {
    if (_skeleton) _skeleton->ComputeWorld();
}

void AnimatorDrivenSkeleton::FinishAsyncUpdate() {
    if (!_asyncPending) return;
    // Cleared before the event is raised, so a second call, even from a subscriber, does nothing.
    _asyncPending = false;
    UpdateSeparatorSlotOrder();
    if (UpdateComplete) UpdateComplete.Invoke(self());
}

void AnimatorDrivenSkeleton::ManualLateUpdate() {
    if (!valid()) return;
    _skeleton->CheckNotBusy();
    ++_meshBuilds;
}

void AnimatorDrivenSkeleton::UpdateTranslator() {
    if (valid() && _translator) _translator->Apply(*_skeleton);
}

// Recomputes from the bones as they stand: the translator is not applied again and the separator
// order is left alone.
void AnimatorDrivenSkeleton::UpdateBones() {
    if (!valid()) return;
    _skeleton->CheckNotBusy();
    UpdateBonesWithHooks(*_skeleton, UpdateLocal, UpdateWorld, UpdateComplete, self());
}

void AnimatorDrivenSkeleton::AnimationEvent(const MachineClipEvent& record) {
    if (AnimationEventCallback) AnimationEventCallback.Invoke(record);
}

const std::vector<Slot*>& AnimatorDrivenSkeleton::GetSeparatorSlotOrder() {
    auto sep = sceneObject()->FindComponent<RenderSeparator>();
    if (!sep || !valid()) {
        _separatorSlots.clear();
        _separatorNames.clear();
        return _separatorSlots;
    }
    bool rebuilt = sep->separatorSlotNames != _separatorNames;
    if (rebuilt) {
        _separatorNames = sep->separatorSlotNames;
        _separatorSlots = sep->SlotsOf(*_skeleton);
    }
    // RecordRenderIndices stands first so that it runs even after a rebuild; the other way round,
    // || would skip it and the sort would use old indices.
    if (_skeleton->RecordRenderIndices() || rebuilt)
        std::stable_sort(_separatorSlots.begin(), _separatorSlots.end(),
                         [](const Slot* a, const Slot* b) { return a->RenderIndex < b->RenderIndex; });
    return _separatorSlots;
}

void AnimatorDrivenSkeleton::UpdateSeparatorSlotOrder() {
    auto sep = sceneObject()->FindComponent<RenderSeparator>();
    if (!sep || !valid() || _skeleton->drawOrder().empty()) return;
    const auto order = GetSeparatorSlotOrder();
    auto t = transform();
    size_t k = 0;
    int s = 0;
    for (const Slot* slot : order) {
        std::shared_ptr<Transform> child;
        for (int i = 0; i < t->childCount(); ++i)
            if (auto c = t->GetChild(i); c->name() == slot->data->name) {
                child = c;
                break;
            }
        if (!child) continue;
        // Part and child take neighbouring places, part first. For slots A, B and C where B has no
        // child, A's child goes to 1 and C's to 3, with parts[0] at 0 and parts[1] at 2; k counts
        // matched children, not slots.
        if (k < sep->parts.size() && sep->parts[k] && sep->parts[k]->IsAlive()) sep->parts[k]->transform()->SetSiblingIndex(s);
        child->SetSiblingIndex(s + 1);
        s += 2;
        ++k;
    }
}

void AnimatorDrivenSkeleton::AddSlotNode(const std::string& slotName) {
    if (!valid()) {
        std::string path = name();
        // Walks up the parents and puts each name in front, giving a path from the root down.
        for (auto t = transform()->parent(); t; t = t->parent()) path = t->name() + "/" + path;
        PlatformLog::Error("骨骼数据缺失: " + path);
        return;
    }
    if (Slot* s = _skeleton->FindSlot(slotName); s && s->attachment) s->attachmentActive = false;
}

}  // namespace Engine::Skeletal

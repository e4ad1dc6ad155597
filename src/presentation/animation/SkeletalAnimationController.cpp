/*
 * Maps state-name hashes to the animations of the skeleton found below the object and plays them
 * on the tracks of its animation state. Init has to fill animationDict before a lookup can
 * succeed; Awake does that. PlayAnimationForState goes through the dictionary to PlayNewAnimation,
 * which consults the transition list, while PlayOnce builds a whole sequence on track 0.
 * Transition clips are looked up in the same dictionary, so they too must be animations of this
 * skeleton.
 */
#include "presentation/animation/SkeletalAnimationController.h"

#include <stdexcept>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StateNameHash.h"

namespace Vantor {

using Engine::Skeletal::SkeletonAnimationComponent;

void SkeletalAnimationController::Awake() {
    try {
        Init();
    } catch (const std::exception& e) {
        Engine::PlatformLog::Error("SkeletalAnimationController on '" + name() + "': " + e.what());
    }
}

void SkeletalAnimationController::Init() {
    CheckAlive();
    auto found = sceneObject()->FindComponentBelow<SkeletonAnimationComponent>(true);
    // Calling Init again with the same component costs one search and keeps the dictionary as it
    // is.
    if (found == skeletonComponent.lock()) return;
    skeletonComponent = found;
    animationDict.clear();
    if (!found || !found->valid()) return;
    const auto& data = found->skeleton().data();
    for (const auto& a : data.animations) {
        // On a hash clash emplace leaves the first entry in place, so it->second still names the
        // earlier animation for the message.
        auto [it, added] = animationDict.emplace(StringToHash(a->name), a);
        if (!added)
            throw std::runtime_error("animations '" + it->second->name + "' and '" + a->name + "' of skeleton '" +
                                     data.name + "' have the same state-name hash");
    }
}

int32_t SkeletalAnimationController::StringToHash(std::string_view text) { return Engine::StateNameHash(text); }

// The reference doesn't keep the component alive, as the local shared pointer ends with the call;
// use it at once rather than storing it.
SkeletonAnimationComponent& SkeletalAnimationController::Skeleton() const {
    auto s = skeletonComponent.lock();
    if (!s || !s->IsAlive()) throw std::logic_error("SkeletalAnimationController '" + name() + "' has no skeleton component");
    return *s;
}

void SkeletalAnimationController::SetFlip(float horizontal) {
    if (horizontal > 0) Skeleton().skeleton().scaleX = 1;
    else if (horizontal < 0) Skeleton().skeleton().scaleX = -1;
}

void SkeletalAnimationController::PlayAnimationForState(std::string_view stateShortName, int layerIndex) {
    PlayAnimationForState(StringToHash(stateShortName), layerIndex);
}

// An unknown state is ignored here, whereas PlayOnce throws for an unknown name.
void SkeletalAnimationController::PlayAnimationForState(int32_t shortNameHash, int layerIndex) {
    if (auto a = GetAnimationForState(shortNameHash)) PlayNewAnimation(a, layerIndex);
}

SkeletalAnimationController::AnimationPtr SkeletalAnimationController::GetAnimationForState(int32_t shortNameHash) const {
    auto it = animationDict.find(shortNameHash);
    return it == animationDict.end() ? nullptr : it->second;
}

SkeletalAnimationController::AnimationPtr SkeletalAnimationController::GetAnimationForState(std::string_view name) const {
    return GetAnimationForState(StringToHash(name));
}

void SkeletalAnimationController::PlayNewAnimation(const AnimationPtr& target, int layerIndex) {
    if (!target) throw std::invalid_argument("PlayNewAnimation: no animation given");
    auto& state = Skeleton().state();
    // Read before Play replaces it. With walk playing, idle as the target and a walk-to-idle entry
    // whose clip is stop, the track gets stop once and then idle looping; without that entry idle
    // starts directly.
    auto current = GetCurrentAnimation(layerIndex);
    auto t = current ? TryGetTransition(current->name, target->name) : nullptr;
    if (!t) {
        state.Play(layerIndex, target, true);
    } else {
        state.Play(layerIndex, t, false);
        state.Queue(layerIndex, target, true, 0);
    }
}

void SkeletalAnimationController::PlayOnce(std::string_view name, int layerIndex) {
    auto a = GetAnimationForState(name);
    if (!a) throw std::invalid_argument("PlayOnce: no animation named '" + std::string(name) + "'");
    PlayOnce(a, layerIndex);
}

// The one-shot, the target and the skeleton are resolved before the first Play, so a failed lookup
// leaves the track as it was.
void SkeletalAnimationController::PlayOnce(const AnimationPtr& oneShot, int) {
    if (!oneShot) throw std::invalid_argument("PlayOnce: no animation given");
    auto target = GetAnimationForState(TargetAnimName);
    if (!target) throw std::invalid_argument("PlayOnce: TargetAnimName '" + TargetAnimName + "' names no animation");
    auto& state = Skeleton().state();
    auto t = TryGetTransition(oneShot->name, TargetAnimName);
    state.Play(0, oneShot, false);
    if (t) state.Queue(0, t, false, 0);
    state.Queue(0, target, true, 0);
}

SkeletalAnimationController::AnimationPtr SkeletalAnimationController::TryGetTransition(const std::string& from,
                                                                                        const std::string& to) const {
    const std::string* candidate = nullptr;
    // There is no break, so a later entry for the same pair overrides an earlier one, and that
    // clip alone is then looked up.
    for (const auto& t : transitions)
        if (t.from == from && t.to == to) candidate = &t.transition;
    return candidate ? GetAnimationForState(*candidate) : nullptr;
}

SkeletalAnimationController::AnimationPtr SkeletalAnimationController::GetCurrentAnimation(int layerIndex) const {
    auto s = skeletonComponent.lock();
    if (!s || !s->valid()) return nullptr;
    auto* e = s->state().GetCurrent(layerIndex);
    return e ? e->animation : nullptr;
}

}  // namespace Vantor

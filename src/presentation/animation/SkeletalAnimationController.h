#pragma once
// Plays a skeleton's animations from state-name hashes, with optional transition clips played
// once between pairs of animations. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

namespace Vantor {

struct AnimationTransition {
    std::string from, to;  // animation names
    std::string transition;  // the clip played once between them
};

class SkeletalAnimationController : public Engine::Behaviour {
public:
    using Animation = Engine::Skeletal::Animation;
    using AnimationPtr = std::shared_ptr<const Animation>;

    std::weak_ptr<Engine::Skeletal::SkeletonAnimationComponent> skeletonComponent;
    std::unordered_map<int32_t, AnimationPtr> animationDict;
    std::vector<AnimationTransition> transitions;
    // The animation PlayOnce returns to; set by the scene or the scripts.
    std::string TargetAnimName;

    // Runs Init; a failure is logged as an error naming the object, not thrown.
    void Awake() override;
    // Finds the skeleton component on this object or below; when it differs from the stored
    // one, stores it and rebuilds animationDict. Two animations with the same hash are a
    // runtime_error (the dictionary then holds the ones before the second).
    void Init();

    static int32_t StringToHash(std::string_view text);
    // > 0 faces right (skeleton x scale 1), < 0 left (-1), 0 keeps the facing.
    void SetFlip(float horizontal);
    void PlayAnimationForState(std::string_view stateShortName, int layerIndex);
    void PlayAnimationForState(int32_t shortNameHash, int layerIndex);
    AnimationPtr GetAnimationForState(int32_t shortNameHash) const;
    AnimationPtr GetAnimationForState(std::string_view name) const;
    // The target on the track, looping; with a transition from the track's current animation,
    // the transition once and then the target.
    void PlayNewAnimation(const AnimationPtr& target, int layerIndex);
    // On track 0 whatever the layer: the one-shot once, the transition to TargetAnimName if
    // any, then TargetAnimName looping. An unknown one-shot or target is invalid_argument and
    // changes nothing.
    void PlayOnce(std::string_view name, int layerIndex);
    void PlayOnce(const AnimationPtr& oneShot, int layerIndex);
    // The last transition from -> to whose clip is an animation; null otherwise.
    AnimationPtr TryGetTransition(const std::string& from, const std::string& to) const;
    AnimationPtr GetCurrentAnimation(int layerIndex) const;

private:
    Engine::Skeletal::SkeletonAnimationComponent& Skeleton() const;
};

}  // namespace Vantor

#pragma once
// Places its scene object exactly on one region attachment of a skeleton, in the late update.
// Main thread only.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

namespace Vantor {

class RegionFollower : public Engine::Behaviour {
public:
    std::weak_ptr<Engine::Skeletal::SkeletonAnimationComponent> skeletonRenderer;
    std::string slotName;
    std::string attachmentName;
    bool followLocalScale = false, followRotation = true, followSkeletonFlip = false, followSkeletonZPosition = false;
    std::weak_ptr<Engine::Transform> skeletonTransform;
    bool skeletonTransformIsParent = false;
    const Engine::Skeletal::RegionAttachment* point = nullptr;
    int boneIndex = -1;  // the bone of the slot
    bool valid = false;
    bool isUpdated = false;
    static std::vector<const Engine::Skeletal::RegionAttachment*> skinEntries;

    void Update() override { isUpdated = false; }
    void LateUpdate() override { FollowStep(); }
    // valid = the renderer exists and is valid; when valid, resolves the references.
    void Initialize();
    // Runs the follow step, then the angle in degrees of the follower's local x axis in the world.
    float GetSlotToBoneWorldRotation();
    void FollowStep();

private:
    void Resolve();
    void LogOnce(const std::string& message);
    bool _subscribed = false;
    std::set<std::string> _logged;  // failures logged since the last resolution
};

}  // namespace Vantor

#pragma once
// The skeletal run time's bone follower: keeps its object on a named bone of a skeleton.
// In this stand-in it holds what it follows; nothing moves it.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"

namespace Engine::Skeletal {

class BoneFollower : public Behaviour {
public:
    std::weak_ptr<AnimatorDrivenSkeleton> skeleton;
    std::string boneName;
};

}  // namespace Engine::Skeletal

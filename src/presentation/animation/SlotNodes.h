#pragma once
// AddSlotNode of the skeleton animation component: a scene object standing for one separator
// slot, drawn between the separator's parts (see SkeletonAnimationComponent) and placed on the
// slot's attachment by a RegionFollower. Main thread only.
#include <memory>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

namespace Vantor {

// Marks the skeleton's draw order changed; gives the node a sorting group (added when
// missing), registered under slotName; gives it a RegionFollower (added when missing), kept in
// the component's follower list. The follower is not configured: the caller sets its
// skeleton, slot and attachment. A slot that already has a node is invalid_argument, and then
// nothing changes.
void AddSlotNode(Engine::Skeletal::SkeletonAnimationComponent& skeleton, const std::string& slotName,
                 const std::shared_ptr<Engine::SceneObject>& node);

}  // namespace Vantor

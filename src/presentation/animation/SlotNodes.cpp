/*
 * Attaches a scene object to one skeleton slot: the refusals come first, then the sorting group is
 * registered for the slot and the follower is handed to the skeleton.
 */
#include "presentation/animation/SlotNodes.h"

#include <stdexcept>

#include "platform/engine/SortingGroup.h"
#include "presentation/animation/RegionFollower.h"

namespace Vantor {

void AddSlotNode(Engine::Skeletal::SkeletonAnimationComponent& skeleton, const std::string& slotName,
                 const std::shared_ptr<Engine::SceneObject>& node) {
    if (!node) throw std::invalid_argument("AddSlotNode: no node given for slot '" + slotName + "'");
    if (!skeleton.IsAlive() || !node->IsAlive()) throw Engine::DestroyedObjectError("AddSlotNode: the skeleton or the node was destroyed");
    if (skeleton.HasSlotNode(slotName))
        throw std::invalid_argument("AddSlotNode: slot '" + slotName + "' of '" + skeleton.name() + "' already has a node");
    // Components already on the node are reused with the settings they have, so a prepared node
    // doesn't end up with two.
    auto group = node->FindComponent<Engine::SortingGroup>();
    if (!group) group = node->AddComponent<Engine::SortingGroup>();
    skeleton.RegisterSlotNode(slotName, group);
    auto follower = node->FindComponent<RegionFollower>();
    if (!follower) follower = node->AddComponent<RegionFollower>();
    skeleton.AddSlotNodeFollower(follower);
}

}  // namespace Vantor

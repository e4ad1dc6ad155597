#pragma once
// Splits a skeleton's drawing into parts at chosen separator slots: part k holds what is drawn
// before separator slot k (the last part what follows the last one). Each part is a scene
// object under the skeleton's object with a mesh renderer (its sorting order places the part).
// Data only; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/skeletal/Skeleton.h"

namespace Engine::Skeletal {

class RenderSeparator : public Behaviour {
public:
    // The separator slots by name, and the parts (one more than the slots).
    std::vector<std::string> separatorSlotNames;
    std::vector<std::shared_ptr<SceneObject>> parts;

    // Sets the slots and makes one part object per slot plus one, named "part k", each with a
    // MeshRenderer, under the separator's object.
    void Configure(std::vector<std::string> slotNames);
    // The separator slots of the skeleton, in the order of separatorSlotNames (unknown names
    // are left out).
    std::vector<Slot*> SlotsOf(Skeleton& skeleton) const;
    // The mesh renderer of part k, or null (no such part, or it was destroyed).
    std::shared_ptr<MeshRenderer> PartRenderer(size_t k) const;
};

}  // namespace Engine::Skeletal

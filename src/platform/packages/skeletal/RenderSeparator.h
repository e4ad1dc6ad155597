#pragma once
// Splits a skeleton's drawing into parts at chosen separator slots: part k holds what is drawn
// before separator slot k (the last part what follows the last one). Each part is a scene
// object under the skeleton's object. Data only; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace Engine::Skeletal {

class RenderSeparator : public Behaviour {
public:
    // The separator slots by name, and the parts (one more than the slots).
    std::vector<std::string> separatorSlotNames;
    std::vector<std::shared_ptr<SceneObject>> parts;

    // Sets the slots and makes one part object per slot plus one, named "part k", under the
    // separator's object.
    void Configure(std::vector<std::string> slotNames);
};

}  // namespace Engine::Skeletal

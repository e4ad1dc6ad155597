#include "platform/packages/skeletal/RenderSeparator.h"

#include "platform/engine/Transform.h"

namespace Engine::Skeletal {

void RenderSeparator::Configure(std::vector<std::string> slotNames) {
    CheckAlive();
    for (auto& p : parts)
        if (p && p->IsAlive()) Object::DestroyNow(p);
    parts.clear();
    separatorSlotNames = std::move(slotNames);
    for (size_t k = 0; k <= separatorSlotNames.size(); ++k) {
        auto part = SceneObject::New("part " + std::to_string(k));
        part->transform()->SetParent(transform(), false);
        parts.push_back(part);
    }
}

}  // namespace Engine::Skeletal

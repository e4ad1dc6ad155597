/*
 * Builds and looks up the objects that carry the parts of a divided skeleton. Configure replaces
 * the whole set of parts, and the lookups then pair slot names and part indices with live slots
 * and renderers.
 */
#include "platform/packages/skeletal/RenderSeparator.h"

#include "platform/engine/Mesh.h"
#include "platform/engine/Transform.h"

namespace Engine::Skeletal {

void RenderSeparator::Configure(std::vector<std::string> slotNames) {
    CheckAlive();
    for (auto& p : parts)
        if (p && p->IsAlive()) Object::DestroyNow(p);
    parts.clear();
    separatorSlotNames = std::move(slotNames);
    // The bound is inclusive because n separators leave n + 1 stretches: two names give part 0,
    // part 1 and part 2.
    for (size_t k = 0; k <= separatorSlotNames.size(); ++k) {
        auto part = SceneObject::New("part " + std::to_string(k));
        part->transform()->SetParent(transform(), false);
        part->AddComponent<MeshRenderer>();
        parts.push_back(part);
    }
}

std::vector<Slot*> RenderSeparator::SlotsOf(Skeleton& skeleton) const {
    std::vector<Slot*> out;
    for (const auto& n : separatorSlotNames)
        if (Slot* s = skeleton.FindSlot(n)) out.push_back(s);
    return out;
}

std::shared_ptr<MeshRenderer> RenderSeparator::PartRenderer(size_t k) const {
    // A part can be destroyed from outside while its pointer stays in the list, hence the liveness
    // test after the range test.
    if (k >= parts.size() || !parts[k] || !parts[k]->IsAlive()) return nullptr;
    return parts[k]->FindComponent<MeshRenderer>();
}

}  // namespace Engine::Skeletal

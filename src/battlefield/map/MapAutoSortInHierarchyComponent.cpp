/*
 * Sorts in one synchronous pass on the calling thread, from keys to sort to assignment.
 */
#include "battlefield/map/MapAutoSortInHierarchyComponent.h"

#include "battlefield/map/MapSortRules.h"

void (*MapMask::MeshMask)(MapMask&) = nullptr;
void (*MapMask::SpriteMask)(MapMask&) = nullptr;
int MapMask::sortingLayerID = 0;

void MapAutoSortInHierarchyComponent::SortRender() {
    auto obj = sceneObject();
    auto renderers = obj->FindComponentsBelow<Engine::Renderer>(true);
    std::vector<Vantor::DepthKey> keys;
    Vantor::MapSortRules::MakeKeys(renderers, keys);
    Vantor::MapSortRules::Sort(keys);
    // The key's index leads back to its renderer; with startOrder 1, three renderers get orders 1,
    // 2 and 3.
    for (size_t i = 0; i < keys.size(); ++i)
        Vantor::MapSortRules::Assign(*renderers[keys[i].index], startOrder + static_cast<int>(i), obj->layer());
}

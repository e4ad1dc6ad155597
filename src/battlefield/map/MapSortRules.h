#pragma once
// The rules the depth sorters share: gather the kept layers' renderers in hierarchy order,
// order them by world z (larger first) and then by gather index, and give the i-th sorting
// layer "Map" and order base + i, moving an object on layer 0 to the sorter's layer.
#include <memory>
#include <vector>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {

struct DepthKey {
    float z;
    int index;  // gather index
};

class MapSortRules {
public:
    // The kept layers: the root's direct children named as map layers, in child order.
    static std::vector<std::shared_ptr<Engine::Transform>> KeptLayers(const Engine::SceneObject* root);
    // The renderer's world z, as the sort reads it (NaN reads as 0, so the order stays total).
    static float DepthOf(const Engine::Renderer& r);
    // The keys of `renderers`, gather index = position.
    static void MakeKeys(const std::vector<std::shared_ptr<Engine::Renderer>>& renderers, std::vector<DepthKey>& keys);
    // Sorts the keys: larger z first, then smaller gather index. A total order.
    static void Sort(std::vector<DepthKey>& keys);
    // Gives `r` sorting layer "Map" and `order`; an object on layer 0 moves to `sorterLayer`.
    static void Assign(Engine::Renderer& r, int order, int sorterLayer);
};

}  // namespace Vantor

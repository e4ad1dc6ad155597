/*
 * Turns the renderers of a map's kept layers into a draw order by depth. Keys carry each
 * renderer's place in the gathered list, so sorting moves the small keys and leaves the list
 * alone; the caller then looks each renderer up by index and passes it to Assign. The list must
 * therefore stay unchanged between MakeKeys and Assign.
 */
#include "battlefield/map/MapSortRules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battlefield/map/MapLayerNames.h"

namespace Vantor {

std::vector<std::shared_ptr<Engine::Transform>> MapSortRules::KeptLayers(const Engine::SceneObject* root) {
    std::vector<std::shared_ptr<Engine::Transform>> kept;
    if (!root || !root->IsAlive()) return kept;
    auto& t = *root->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        auto c = t.GetChild(i);
        if (MapLayerNames::IsLayer(c->sceneObject()->name())) kept.push_back(std::move(c));
    }
    return kept;
}

float MapSortRules::DepthOf(const Engine::Renderer& r) {
    float z = r.transform()->position().z;
    return std::isnan(z) ? 0.0f : z;
}

void MapSortRules::MakeKeys(const std::vector<std::shared_ptr<Engine::Renderer>>& renderers,
                            std::vector<DepthKey>& keys) {
    keys.clear();
    keys.reserve(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i) keys.push_back({DepthOf(*renderers[i]), static_cast<int>(i)});
}

void MapSortRules::Sort(std::vector<DepthKey>& keys) {
    // Depths 2, 5, 2 at indices 0, 1, 2 come out as 1, 0, 2; the index settles ties, which
    // std::sort alone would leave open.
    std::sort(keys.begin(), keys.end(), [](const DepthKey& a, const DepthKey& b) {
        if (a.z != b.z) return a.z > b.z;
        return a.index < b.index;
    });
}

void MapSortRules::Assign(Engine::Renderer& r, int order, int sorterLayer) {
    auto obj = r.sceneObject();
    if (sorterLayer != 0 && obj->layer() == 0) obj->SetLayer(sorterLayer);
    r.SetSortingLayerName(std::string(MapLayerNames::SortingLayer));
    r.SetSortingOrder(order);
}

}  // namespace Vantor

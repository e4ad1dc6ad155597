/*
 * Keeps the map's renderers in depth order while rewriting the orders just when something changed.
 * AddMap must come first, since a pass ends at once without kept layers; it also empties the
 * remembered lists. Each pass gathers afresh, compares with the state of the last assignment and,
 * on a difference, stores the new state before sorting.
 */
#include "battlefield/map/MapSorting.h"

#include <cmath>

namespace Vantor {

MapSorting* MapSorting::Setup() {
    if (!isInited) {
        isInited = true;
        renders.reserve(64);
        tempRenders.reserve(64);
    }
    return this;
}

void MapSorting::AddMap(const std::shared_ptr<Engine::SceneObject>& map) {
    Setup();
    children = MapSortRules::KeptLayers(map.get());
    renders.clear();
    tempRenders.clear();
    lastRenderers.clear();
    lastZRenderers.clear();
}

bool MapSorting::Changed() const {
    if (_isDirty || renders.size() != lastRenderers.size()) return true;
    for (size_t i = 0; i < renders.size(); ++i) {
        if (renders[i] != lastRenderers[i]) return true;
        // The keys are still unsorted here, so key i belongs to renders[i]. The comparison is with
        // the last assigned depth, so slow steps add up until they pass the tolerance.
        if (std::fabs(_keys[i].z - lastZRenderers[i]) > kDepthTolerance) return true;
    }
    return false;
}

void MapSorting::SortRender() {
    if (!isInited || children.empty()) return;
    renders.clear();
    for (auto& layer : children) {
        if (!layer || !layer->IsAlive()) continue;
        layer->sceneObject()->FindComponentsBelow<Engine::Renderer>(true, tempRenders);
        renders.insert(renders.end(), tempRenders.begin(), tempRenders.end());
    }
    MapSortRules::MakeKeys(renders, _keys);
    if (!Changed()) {
        renders.clear();
        return;
    }
    _isDirty = false;
    lastRenderers.assign(renders.begin(), renders.end());
    lastZRenderers.resize(_keys.size());
    for (size_t i = 0; i < _keys.size(); ++i) lastZRenderers[i] = _keys[i].z;
    // Sorting comes after the depths are stored, because Changed() needs them in gather order.
    MapSortRules::Sort(_keys);
    int layer = sceneObject()->layer();
    for (size_t i = 0; i < _keys.size(); ++i)
        MapSortRules::Assign(*renders[_keys[i].index], kFirstOrder + static_cast<int>(i), layer);
    ++_assignments;
    renders.clear();
}

void MapSorting::OnDestroy() {
    children.clear();
    renders = {};
    tempRenders = {};
    lastRenderers = {};
    lastZRenderers = {};
    isInited = false;
}

}  // namespace Vantor

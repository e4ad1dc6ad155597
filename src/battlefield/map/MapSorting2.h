#pragma once
// The map's hierarchy sorter: sorting groups on the effect layers and on each direct child of
// "Living", and orders by hierarchy alone (no depth sort).
#include <memory>
#include <vector>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SortingGroup.h"

namespace Vantor {

class MapSorting2 : public Engine::Behaviour {
public:
    void AddMap(const std::shared_ptr<Engine::SceneObject>& map);
    // The renderers below MapUILayer, inactive included, get "Map" and 1500 + i.
    void SortMapUILayer();

    void LateUpdate() override;
    void OnEnable() override { EnableGroups(true); }
    void OnDisable() override { EnableGroups(false); }

    std::shared_ptr<Engine::SceneObject> MapUILayer;
    std::shared_ptr<Engine::SceneObject> LivingLayer;

private:
    void EnableGroups(bool value);
    std::vector<std::shared_ptr<Engine::SortingGroup>> _groups;
    std::vector<std::shared_ptr<Engine::Renderer>> _renders;
    std::vector<std::shared_ptr<Engine::Renderer>> _mapUIRenders;
};

}  // namespace Vantor

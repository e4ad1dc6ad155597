#pragma once
// The map's depth sorter on the main thread: every late update it gathers the renderers of the
// kept layers (inactive ones included) and, when any renderer changed or moved in z by more
// than 1e-4 since the last assignment, orders them by depth.
#include <memory>
#include <vector>

#include "battlefield/map/MapSortRules.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {

class MapSorting : public Engine::Behaviour {
public:
    static constexpr float kDepthTolerance = 1e-4f;
    static constexpr int kFirstOrder = 1000;

    // Makes the lists once; returns the sorter.
    MapSorting* Setup();
    // Forgets the previous map and keeps the root's named layers.
    void AddMap(const std::shared_ptr<Engine::SceneObject>& map);
    // One pass; also run in every late update.
    void SortRender();
    // The gathering list: after a pass, the renderers of the last kept layer that was present.
    const std::vector<std::shared_ptr<Engine::Renderer>>& GetRenderers() const { return tempRenders; }
    // Makes the next pass assign the orders even when nothing moved.
    void MarkDirty() { _isDirty = true; }
    // The number of passes that assigned orders (for tests and benchmarks).
    int assignmentCount() const { return _assignments; }

    void OnEnable() override { Setup(); }
    void LateUpdate() override { SortRender(); }
    void OnDestroy() override;

    bool _isDirty = false;
    std::vector<std::shared_ptr<Engine::Transform>> children;
    std::vector<std::shared_ptr<Engine::Renderer>> lastRenderers;
    std::vector<float> lastZRenderers;
    std::vector<std::shared_ptr<Engine::Renderer>> renders;
    std::vector<std::shared_ptr<Engine::Renderer>> tempRenders;
    bool isInited = false;

private:
    bool Changed() const;  // reads _keys, made from renders
    std::vector<DepthKey> _keys;
    int _assignments = 0;
};

}  // namespace Vantor

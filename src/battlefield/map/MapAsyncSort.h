#pragma once
// The map's depth sorter with a worker thread. Every third frame the main thread gathers the
// active renderers of the kept layers and hands the worker a snapshot of their keys (world z
// and gather index); the worker sorts the snapshot alone, never the renderers, and the first
// late update after it finished writes the orders back on the main thread. A renderer
// destroyed before the write-back keeps its place in the order (the next one still gets
// 1000 + its own position).
//
// The worker shares one owned state block with the component and touches nothing else, so
// destroying the component never pulls data from under it: destroy sets the stop flag under
// the block's lock and wakes the worker at once.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "battlefield/map/MapSortRules.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {

class MapAsyncSort : public Engine::Behaviour {
public:
    // The block the worker shares with the main side; only its lock guards it.
    struct SortState {
        std::mutex lock;
        std::condition_variable wake;
        bool stop = false;
        bool pending = false;       // the hand-off flag: set by the main side, cleared by the worker
        std::vector<DepthKey> keys;  // in: the snapshot; out: sorted
        bool failed = false;         // the last sort raised an error
        std::uint64_t sorts = 0;
    };

    MapAsyncSort() = default;
    ~MapAsyncSort() override;

    void AddMap(const std::shared_ptr<Engine::SceneObject>& map);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Waits until the worker has no sort pending; false when `ms` passed first (tests, the demo).
    bool WaitForSort(int ms);
    // Sorts the state's snapshot as the worker does (the worker's one pass).
    static void SortPending(SortState& state);
    std::uint64_t sortCount();

    bool isDirty = true;
    std::vector<std::shared_ptr<Engine::Transform>> _children;
    std::vector<std::vector<std::shared_ptr<Engine::Renderer>>> _childRenderLists;  // per kept layer
    std::vector<int> _childrenCount;
    std::vector<std::shared_ptr<Engine::Renderer>> _sortArr;  // main thread only

private:
    void Gather();
    void WriteBack();
    void Stop();
    static void Run(std::shared_ptr<SortState> state);

    std::shared_ptr<SortState> _state;
    std::thread _task;
    std::vector<DepthKey> _keys;  // main side's buffer, swapped with the block's
};

}  // namespace Vantor

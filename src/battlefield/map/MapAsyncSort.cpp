/*
 * The main thread and one worker pass a key buffer back and forth through the pending flag. Gather
 * fills the buffer and sets the flag, Run sorts it and clears the flag, and WriteBack takes it
 * back and assigns the orders. While pending is set the main side leaves the buffer and _sortArr
 * alone, so the key indices still match the renderers. Awake has to create the state block before
 * Update does any work.
 */
#include "battlefield/map/MapAsyncSort.h"

#include <chrono>

#include "platform/engine/Time.h"
#include "platform/tasks/JavaVM.h"

namespace Vantor {

// Destroying a std::thread that is still joinable terminates the process, so the join is repeated
// here in case OnDestroy did not run.
MapAsyncSort::~MapAsyncSort() { Stop(); }

void MapAsyncSort::Awake() {
    if (_state) return;
    _state = std::make_shared<SortState>();
    _task = std::thread(&MapAsyncSort::Run, _state);
}

void MapAsyncSort::OnDestroy() {
    Stop();
    _children.clear();
    _childRenderLists = {};
    _sortArr = {};
}

void MapAsyncSort::Stop() {
    if (_state) {
        std::lock_guard<std::mutex> g(_state->lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        _state->stop = true;
    }
    if (_state) _state->wake.notify_all();
    if (_task.joinable()) _task.join();  // the worker leaves at once, or after the sort it is in
}

void MapAsyncSort::Run(std::shared_ptr<SortState> state) {
    Engine::Tasks::JavaVM::AttachCurrentThread();
    std::unique_lock<std::mutex> lk(state->lock);
    while (true) {
        state->wake.wait(lk, [&] { return state->stop || state->pending; });
        if (state->stop) break;
        std::vector<DepthKey> keys;
        keys.swap(state->keys);
        // Sorting unlocked lets Update and WriteBack test pending without waiting for the sort.
        // Since pending stays true meanwhile, they do not touch the emptied state->keys.
        lk.unlock();
        bool failed = false;
        try {
            MapSortRules::Sort(keys);
        } catch (...) {
            // An exception that left the thread function would end the process, so it becomes a
            // flag that makes WriteBack drop this result.
            failed = true;
        }
        lk.lock();
        state->keys.swap(keys);
        state->failed = failed;
        state->pending = false;
        ++state->sorts;
        state->wake.notify_all();
    }
    lk.unlock();
    Engine::Tasks::JavaVM::DetachCurrentThread();
}

void MapAsyncSort::SortPending(SortState& state) {
    // Unlike Run, this holds the lock for the whole sort.
    std::lock_guard<std::mutex> g(state.lock);
    if (!state.pending) return;
    try {
        MapSortRules::Sort(state.keys);
        state.failed = false;
    } catch (...) {
        state.failed = true;
    }
    state.pending = false;
    ++state.sorts;
}

void MapAsyncSort::AddMap(const std::shared_ptr<Engine::SceneObject>& map) {
    _children = MapSortRules::KeptLayers(map.get());
    _childRenderLists.assign(_children.size(), {});
    _childrenCount.assign(_children.size(), 0);
}

void MapAsyncSort::Update() {
    if (_children.empty() || !_state) return;
    {
        std::lock_guard<std::mutex> g(_state->lock);
        if (_state->pending) return;
    }
    if (Engine::Time::frameCount() % 3 != 0) return;
    // A sort that finished after the last LateUpdate is applied here, before Gather clears
    // _sortArr and the result is lost.
    WriteBack();
    Gather();
}

void MapAsyncSort::Gather() {
    _sortArr.clear();
    for (size_t i = 0; i < _children.size(); ++i) {
        auto& layer = _children[i];
        if (!layer || !layer->IsAlive()) continue;
        _childrenCount[i] = layer->childCount();
        layer->sceneObject()->FindComponentsBelow<Engine::Renderer>(false, _childRenderLists[i]);
        _sortArr.insert(_sortArr.end(), _childRenderLists[i].begin(), _childRenderLists[i].end());
    }
    MapSortRules::MakeKeys(_sortArr, _keys);
    {
        std::lock_guard<std::mutex> g(_state->lock);
        _state->keys.swap(_keys);
        _state->pending = true;
        _state->failed = false;
    }
    _state->wake.notify_all();
    isDirty = false;
}

void MapAsyncSort::WriteBack() {
    if (_sortArr.empty()) return;
    bool failed;
    {
        std::lock_guard<std::mutex> g(_state->lock);
        if (_state->pending) return;
        _keys.swap(_state->keys);
        failed = _state->failed;
    }
    // With sorted indices 2, 0, 1, _sortArr[2] gets order 1000, _sortArr[0] gets 1001 and
    // _sortArr[1] gets 1002.
    if (!failed && _keys.size() == _sortArr.size()) {
        int layer = sceneObject()->layer();
        for (size_t i = 0; i < _keys.size(); ++i) {
            auto& r = _sortArr[_keys[i].index];
            if (r && r->IsAlive()) MapSortRules::Assign(*r, 1000 + static_cast<int>(i), layer);
        }
    }
    _keys.clear();
    // An empty _sortArr marks the result as used, so later calls return early until the next
    // Gather.
    _sortArr.clear();
}

void MapAsyncSort::LateUpdate() {
    if (_state) WriteBack();
}

bool MapAsyncSort::WaitForSort(int ms) {
    if (!_state) return true;
    std::unique_lock<std::mutex> lk(_state->lock);
    return _state->wake.wait_for(lk, std::chrono::milliseconds(ms), [&] { return !_state->pending; });
}

std::uint64_t MapAsyncSort::sortCount() {
    if (!_state) return 0;
    std::lock_guard<std::mutex> g(_state->lock);
    return _state->sorts;
}

}  // namespace Vantor

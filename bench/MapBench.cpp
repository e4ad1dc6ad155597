// The map sorters on 5000 sprites against a plain std::stable_sort of the same keys: the
// main-thread pass (changed and unchanged), the worker's sort of a snapshot and a full round
// trip through the worker; and the decal merge for 10, 50 and 200 masks of 12 points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "battlefield/decal/Decal.h"
#include "battlefield/decal/DecalBuilder.h"
#include "battlefield/decal/DecalMask.h"
#include "battlefield/map/MapAsyncSort.h"
#include "battlefield/map/MapSorting.h"
#include "platform/engine/Loop.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/physics2d/PolygonCollider.h"

using namespace Engine;

namespace {

constexpr int kSprites = 5000;

// The sprites alternate between two layers, and their depths take 100 values from 0.0 to 9.9. With
// 5000 sprites about 50 share each depth, so the order of equal keys matters. The fixed seed gives
// the same scene on every run.
struct MapScene {
    std::shared_ptr<SceneObject> root = SceneObject::New("Map");
    std::vector<std::shared_ptr<SpriteRenderer>> sprites;
    MapScene() {
        Time::SetClock(std::make_shared<ManualClock>());
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> depth(0, 99);
        std::shared_ptr<SceneObject> layers[2] = {SceneObject::New("Living"), SceneObject::New("Crumb1")};
        for (auto& l : layers) l->transform()->SetParent(root->transform(), false);
        for (int i = 0; i < kSprites; ++i) {
            auto o = SceneObject::New("s");
            o->transform()->SetParent(layers[i % 2]->transform(), false);
            o->transform()->SetLocalPosition({0, 0, static_cast<float>(depth(rng)) / 10});
            sprites.push_back(o->AddComponent<SpriteRenderer>());
        }
    }
    // Locals are destroyed in reverse order, so a sorter declared after the scene has let go of
    // its reference by now, while the root and the sprites are still held.
    ~MapScene() { ResetRegistry::ResetAll(); }
    // The range copy turns the sprite pointers into the base renderer pointers that MakeKeys
    // takes. Callers gather the keys before their timed loop, so this work is not part of the
    // measured sort.
    std::vector<Vantor::DepthKey> Keys() const {
        std::vector<std::shared_ptr<Renderer>> rs(sprites.begin(), sprites.end());
        std::vector<Vantor::DepthKey> keys;
        Vantor::MapSortRules::MakeKeys(rs, keys);
        return keys;
    }
};

void BM_StableSortBaseline(benchmark::State& state) {
    MapScene scene;
    auto keys = scene.Keys();
    std::vector<Vantor::DepthKey> work;
    for (auto _ : state) {
        // The sort works in place, so every iteration starts again from the unsorted keys;
        // otherwise all but the first would sort an ordered list. The copy is timed, but the
        // vector keeps its capacity and allocates only the first time.
        work = keys;
        // Larger z comes first and equal depths keep their gathered order: 3.7, 9.9, 3.7 becomes
        // 9.9, the first 3.7, the second 3.7.
        std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.z > b.z; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StableSortBaseline)->Unit(benchmark::kMicrosecond);

// The argument picks the case: 1 marks the sorter dirty before every pass, 0 calls it again with
// nothing changed.
void BM_MapSortingPass(benchmark::State& state) {
    MapScene scene;
    auto sorter = SceneObject::New("sorter")->AddComponent<Vantor::MapSorting>();
    sorter->AddMap(scene.root);
    bool changed = state.range(0) != 0;
    // This pass runs before the timing, so the unchanged case measures only repeated calls and not
    // the first sort of the map.
    sorter->SortRender();
    for (auto _ : state) {
        if (changed) sorter->MarkDirty();
        sorter->SortRender();
    }
    state.SetLabel(changed ? "every pass assigns" : "nothing moved");
}
BENCHMARK(BM_MapSortingPass)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Calls the sort step directly on a local state, without a sorter component, so no frame or
// hand-over is part of the time.
void BM_AsyncSortWorkerPass(benchmark::State& state) {
    MapScene scene;
    auto keys = scene.Keys();
    Vantor::MapAsyncSort::SortState st;
    for (auto _ : state) {
        // Both fields are set again each time, so that every iteration presents unsorted keys
        // marked as waiting. The copy is timed here as it is in the baseline.
        st.keys = keys;
        st.pending = true;
        Vantor::MapAsyncSort::SortPending(st);
        benchmark::DoNotOptimize(st.keys.data());
    }
}
BENCHMARK(BM_AsyncSortWorkerPass)->Unit(benchmark::kMicrosecond);

// Three frames: one gather, the worker's sort, the write-back (the frames' own work included).
void BM_AsyncSortRoundTrip(benchmark::State& state) {
    MapScene scene;
    auto s = SceneObject::New("sorter")->AddComponent<Vantor::MapAsyncSort>();
    s->AddMap(scene.root);
    for (auto _ : state) {
        // Waiting after each frame gives the worker time to finish before the next frame runs, so
        // the result depends less on when the system schedules its thread.
        for (int f = 0; f < 3; ++f) {
            Loop::RunFrame(0.016f);
            s->WaitForSort(1000);
        }
    }
}
BENCHMARK(BM_AsyncSortRoundTrip)->Unit(benchmark::kMicrosecond);

// Adding and destroying the worker's component: the worker starts and is stopped at once.
void BM_AsyncSortStartStop(benchmark::State& state) {
    Time::SetClock(std::make_shared<ManualClock>());
    auto obj = SceneObject::New("sorter");
    for (auto _ : state) {
        auto s = obj->AddComponent<Vantor::MapAsyncSort>();
        // Destroying inside the loop keeps the components from piling up on the one object; the
        // local pointer still holds its reference until the iteration ends.
        Object::DestroyNow(s.get());
    }
    ResetRegistry::ResetAll();
}
BENCHMARK(BM_AsyncSortStartStop)->Unit(benchmark::kMicrosecond);

void BM_DecalMerge(benchmark::State& state) {
    Time::SetClock(std::make_shared<ManualClock>());
    int masks = static_cast<int>(state.range(0));
    auto decalObj = SceneObject::New("decal");
    decalObj->AddComponent<PolygonCollider>();
    auto decal = decalObj->AddComponent<Decal>();
    std::mt19937 rng(3);
    // Centres fall in a strip 20 wide and 5 high, since y is divided by 4. The strip stays the
    // same size while the count grows, so 200 masks overlap far more than 10 do, and the merge has
    // more crossings to resolve.
    std::uniform_real_distribution<float> at(0, 20), radius(0.5f, 1.5f);
    for (int m = 0; m < masks; ++m) {
        auto mask = SceneObject::New("mask")->AddComponent<DecalMask>();
        float cx = at(rng), cy = at(rng) / 4, r = radius(rng);
        std::vector<Vector2> ring;
        for (int k = 0; k < 12; ++k) {
            // Steps of 30 degrees, counterclockwise: k = 3 gives the top point (cx, cy + r). The
            // last point is at 330 degrees, so the first one is not repeated.
            float a = k * 6.2831853f / 12;
            ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        auto col = mask->polygon2d();
        col->SetPathCount(1);
        col->SetPath(0, ring);
        decal->AddMask(mask);
    }
    size_t paths = 0, points = 0;
    for (auto _ : state) {
        auto result = DecalBuilder::Merge(*decal, decal->maskList);
        paths = result.size();
        // Reset in each iteration, so the reported counters describe a single merge and not a sum
        // that grows with the iteration count.
        points = 0;
        for (auto& p : result) points += p.size();
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["points"] = static_cast<double>(points);
    ResetRegistry::ResetAll();
}
BENCHMARK(BM_DecalMerge)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

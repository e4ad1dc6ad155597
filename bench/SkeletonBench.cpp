// The manual skeleton pass: 200 skeletons of 60 bones, their world transforms on the worker
// against the same pass all on the main thread. `main_ms` is the main thread's own time in the
// pass per frame (update and late update, the other frame work left out), `wait_ms` the part
// of it spent waiting for the worker in the late update; `bones` counts bones computed (per
// wall-clock second). The FrameWork variant does 0.5 ms of other main-thread work between
// the update and the late update, as a frame would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/skeletal/ControllerJson.h"
#include "platform/packages/skeletal/ManualSkeletonPass.h"

using namespace Engine;
using namespace Engine::Skeletal;

namespace {

constexpr int kSkeletons = 200, kBones = 60;

struct Scene {
    std::vector<std::shared_ptr<SceneObject>> objects;
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> skeletons;

    Scene() {
        std::string json = R"({"name": "bench", "bones": [{"name": "b0"})";
        std::string keys;
        for (int i = 1; i < kBones; ++i) {
            json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) +
                    R"(", "x": 1, "rotation": 3})";
            keys += std::string(keys.empty() ? "" : ", ") + R"("b)" + std::to_string(i) +
                    R"(": {"rotate": [[0, 0], [1, 30]]})";
        }
        json += R"(], "animations": [{"name": "idle", "duration": 1, "bones": {)" + keys + "}}]}";
        auto data = SkeletonData::FromJson(json);
        auto controller = ControllerFromJson(
            R"({"clips": [{"name": "idle"}], "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "idle"}]}]})");
        for (int i = 0; i < kSkeletons; ++i) {
            auto go = SceneObject::New("s" + std::to_string(i));
            auto a = go->AddComponent<Animator>();
            a->SetController(controller);
            a->Advance(0.01f * static_cast<float>(i));
            auto s = go->AddComponent<AnimatorDrivenSkeleton>();
            s->SetSkeletonData(data);
            s->isManual = true;
            objects.push_back(go);
            skeletons.push_back(s);
        }
    }
    ~Scene() {
        for (auto& go : objects) Object::DestroyNow(go);
    }
};

void Spin(std::chrono::microseconds d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
    }
}

void Run(benchmark::State& state, bool onWorker, std::chrono::microseconds frameWork) {
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    Scene scene;
    ManualSkeletonPass pass;
    double waited = 0, own = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        pass.Update(scene.skeletons, onWorker);
        auto t1 = Clock::now();
        Spin(frameWork);
        auto t2 = Clock::now();
        pass.LateUpdate();
        auto t3 = Clock::now();
        waited += Ms(t3 - t2).count();
        own += Ms(t1 - t0).count() + Ms(t3 - t2).count();
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["wait_ms"] = benchmark::Counter(waited / n);
    state.counters["main_ms"] = benchmark::Counter(own / n);
    state.counters["bones"] =
        benchmark::Counter(static_cast<double>(kSkeletons * kBones), benchmark::Counter::kIsIterationInvariantRate);
}

constexpr std::chrono::microseconds kNoWork{0}, kFrameWork{500};
void BM_ManualSkeletons_Worker(benchmark::State& state) { Run(state, true, kNoWork); }
void BM_ManualSkeletons_MainThread(benchmark::State& state) { Run(state, false, kNoWork); }
void BM_ManualSkeletons_Worker_FrameWork(benchmark::State& state) { Run(state, true, kFrameWork); }
void BM_ManualSkeletons_MainThread_FrameWork(benchmark::State& state) { Run(state, false, kFrameWork); }

}  // namespace

BENCHMARK(BM_ManualSkeletons_Worker)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ManualSkeletons_MainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ManualSkeletons_Worker_FrameWork)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ManualSkeletons_MainThread_FrameWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

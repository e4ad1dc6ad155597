// The per-frame cost of motion smoothing for 1,000 moving bodies (the fight frame's records read
// from a shared ring, the poses interpolated, the transforms written) against a plain component
// writing the same transforms, both inside real engine frames; heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/Binder.h"
#include "platform/lua/Stack.h"
#include "presentation/motion/FSTransformComponent.h"
#include "presentation/motion/SmoothMotionDriver.h"

// A weak declaration: with no definition in the program its address is null, so it is tested
// before each use and allocs/frame is left out.
long long BenchAllocationCount() __attribute__((weak));

using namespace Engine;
using Ext = LuaArrAccessExtension;

namespace {

constexpr int kBodies = 1000;

long long Allocations() { return BenchAllocationCount ? BenchAllocationCount() : 0; }

// Converts to fixed point with 32 fraction bits, rounding to the nearest step: 1 becomes
// 4294967296 and 0.5 becomes 2147483648.
int64_t Raw(double v) { return static_cast<int64_t>(std::llround(v * 4294967296.0)); }

// Writes the same transforms the smoothing writes: position, rotation and scale of each body.
class PlainWriter : public Behaviour {
public:
    // Filled by the benchmark before the first frame; Update dereferences every entry without a
    // check, so none may be null.
    std::vector<std::shared_ptr<Transform>> targets;
    float t = 0;
    void Update() override {
        // Time moves on by one screen frame per update, so positions and rotations differ each
        // time and are not repeats of the last write.
        t += 0.02f;
        for (size_t i = 0; i < targets.size(); ++i) {
            float x = static_cast<float>(i) * 0.01f + t;
            targets[i]->SetLocalPosition({x, 1, 0});
            targets[i]->SetLocalRotation(Quaternion::Euler(0, 0, t * 10));
            targets[i]->SetLocalScale({1, 1, 1});
        }
    }
};

// Builds the ring, the driver and the bodies in that order, then takes one batch and one frame
// through them, so that the first-time work lies outside the timed loop.
struct MotionScene {
    Lua::LuaEnv env;
    std::shared_ptr<LuaArrAccess> ring;
    std::shared_ptr<Vantor::SmoothMotionDriver> driver;
    int frame = 0;

    MotionScene() {
        Loop::ResetForTests();
        Lua::Require(env, &RegisterSharedArrayBindings);
        LuaArrAccessAPI::RegisterPinFunc(env);
        // The table gets 6,016 slots, while a batch is 6,001 items: six per body and the end mark.
        // Keeping the table and its accessor in globals stops Lua from collecting them while the
        // C++ side uses the ring.
        env.DoString("local n = " + std::to_string(kBodies * 6 + 16) + R"(
            local t = load("return {" .. string.rep("0,", n) .. "}")()
            t[1], t[2] = 2, 2
            ring = LuaArrAccessAPI.CreateLuaShareAccess()
            lua_safe_pin_bind(t, ring)
            ringTable = t
        )");
        {
            // The lock covers the stack access and ends with this block. The shared pointer is
            // taken before the pop, so it stays valid afterwards.
            Lua::StateLock lock(env.core().get());
            lua_getglobal(env.L(), "ring");
            ring = Lua::Stack<std::shared_ptr<LuaArrAccess>>::Get(env.L(), -1);
            lua_pop(env.L(), 1);
        }
        driver = SceneObject::New("driver")->AddComponent<Vantor::SmoothMotionDriver>();
        driver->ReceiveArrAccess = ring;
        // The ids run from 1 to kBodies, the same as those in WriteBatch, so each component has a
        // record in every batch.
        for (int i = 1; i <= kBodies; ++i)
            SceneObject::New("body")->AddComponent<Quendal::FSTransformComponent>()->Setup(i, driver);
        WriteBatch();
        driver->ReadFSTransformData();
        Loop::RunFrame(0.02f);  // the components' start
    }
    ~MotionScene() { Loop::ResetForTests(); }

    // Appends one record per body. x grows by 0.04 with each batch, so the bodies keep moving:
    // body 100 in batch 2 is at 1.0 + 0.08 = 1.08. The order and width of the items form the
    // record layout, so a change here must match the reader.
    void WriteBatch() {
        ++frame;
        for (int i = 1; i <= kBodies; ++i) {
            Ext::WriteInt(*ring, i);
            Ext::WriteLong(*ring, Raw(i * 0.01 + frame * 0.04));
            Ext::WriteLong(*ring, Raw(1));
            Ext::WriteLong(*ring, Raw(1));
            Ext::WriteLong(*ring, Raw(1));
            Ext::WriteLong(*ring, Raw(frame * 0.4));
        }
        // Ids start at 1, so -1 cannot be mistaken for a body and marks the end of the batch.
        Ext::WriteInt(*ring, -1);
    }
};

// One fight frame (0.04 s) shown over two screen frames of 0.02 s.
void BM_MotionSmoothing1000(benchmark::State& state) {
    MotionScene scene;
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.WriteBatch();  // the fight's side
        state.ResumeTiming();
        // Sampled after the batch is written, so allocations made on the fight's side are not
        // counted either.
        long long before = Allocations();
        scene.driver->ReadFSTransformData();
        Loop::RunFrame(0.02f);
        Loop::RunFrame(0.02f);
        allocs += Allocations() - before;
    }
    state.counters["bodies"] = kBodies;
    // Each iteration runs two screen frames, hence the division by twice the iteration count.
    if (BenchAllocationCount) state.counters["allocs/frame"] = static_cast<double>(allocs) / (2.0 * state.iterations());
}
BENCHMARK(BM_MotionSmoothing1000)->Unit(benchmark::kMicrosecond);

void BM_PlainTransformWrites1000(benchmark::State& state) {
    Loop::ResetForTests();
    auto writer = SceneObject::New("writer")->AddComponent<PlainWriter>();
    for (int i = 0; i < kBodies; ++i) writer->targets.push_back(SceneObject::New("body")->transform());
    // One frame before the timing, as in MotionScene, so that the first frame's start-up work is
    // not measured.
    Loop::RunFrame(0.02f);
    long long allocs = 0;
    for (auto _ : state) {
        long long before = Allocations();
        // Two frames per iteration, like the smoothing benchmark, so the two times can be compared
        // as they stand.
        Loop::RunFrame(0.02f);
        Loop::RunFrame(0.02f);
        allocs += Allocations() - before;
    }
    state.counters["bodies"] = kBodies;
    if (BenchAllocationCount) state.counters["allocs/frame"] = static_cast<double>(allocs) / (2.0 * state.iterations());
    Loop::ResetForTests();
}
BENCHMARK(BM_PlainTransformWrites1000)->Unit(benchmark::kMicrosecond);

}  // namespace

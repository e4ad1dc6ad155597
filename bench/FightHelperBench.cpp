// GetAllTransformData and its motion form over 100 to 10,000 bodies (called from C++ and from a
// script), against a plain C++ loop reading the same poses into an array: records per second and
// heap allocations per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "fight/helpers/FightHelper.h"
#include "fight/helpers/FightHelperBindings.h"
#include "fight/helpers/FightMotionRecord.h"
#include "fight/helpers/FightTransformRecord.h"
#include "fight/helpers/FightTransformRequest.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "platform/lua/Binder.h"

// The program's allocation counter, when a file of the bench program provides one (its global
// operator new counts every allocation). Without it the allocation counters are not reported.
long long BenchAllocationCount() __attribute__((weak));

using namespace Engine::Lua;
using namespace Quendal;
using Ext = LuaArrAccessExtension;

namespace {

// n dynamic bodies with ids 1..n in the manager instance; a request for all of them (every
// fourth with a requested angle) in a ring, and an output ring with room for one frame.
struct PoseScene {
    LuaEnv env;
    std::shared_ptr<Physics2DWorldManager> manager = std::make_shared<Physics2DWorldManager>();
    std::vector<std::shared_ptr<Body>> bodies;
    std::shared_ptr<LuaArrAccess> request, output;

    explicit PoseScene(int n) {
        manager->Init();
        Physics2DWorldManager::instance.store(manager);
        auto box = std::make_shared<PolygonShape>();
        box->SetAsBox(FP(0.5f), FP(0.5f));
        for (int i = 0; i < n; ++i) {
            BodyDef def;
            def.BodyType = BodyType::Dynamic;
            def.Position = QnVector2(FP(static_cast<float>(i % 100) * 3.0f), FP(static_cast<float>(i / 100) * 1.1f));
            def.Angle = FP(0.01f * static_cast<float>(i));
            auto body = manager->GetWorld()->CreateBody(def);
            body->CreateFixture(box, FP::One);
            manager->AddBody(body, i + 1);
            bodies.push_back(body);
        }
        {
            StateLock lock(env.core().get());
            Physics2DWorldManager::instance.store(manager);  // the state's own manager
        }
        Engine::Lua::Require(env, &RegisterFightHelperBindings);
        LuaArrAccessAPI::RegisterPinFunc(env);
        env.DoString("local n = " + std::to_string(n) + R"(
            tables = {}
            local function Ring(c)
                local t = load("return {" .. string.rep("0,", c) .. "}")()
                t[1], t[2] = 2, 2
                local v = LuaArrAccessAPI.CreateLuaShareAccess()
                lua_safe_pin_bind(t, v)
                tables[#tables + 1] = t
                return v
            end
            request = Ring(2 * n + 4)
            output = Ring(6 * n + 4)
            function Frame() FightHelper.GetAllTransformData(request, output) end
        )");
        StateLock lock(env.core().get());
        lua_State* L = env.L();
        lua_getglobal(L, "request");
        request = Stack<std::shared_ptr<LuaArrAccess>>::Get(L, -1);
        lua_getglobal(L, "output");
        output = Stack<std::shared_ptr<LuaArrAccess>>::Get(L, -1);
        lua_pop(L, 2);
        FightTransformRequest::WriteCount(*request, n);
        for (int i = 0; i < n; ++i)
            FightTransformRequest::WriteEntry(*request, {i + 1, i % 4 == 0 ? (45LL << 32) : FightTransformRequest::OwnAngle});
    }
    ~PoseScene() { Physics2DWorldManager::instance.store(nullptr); }

    // The request unread again and the output empty again (positions only).
    void Rewind() {
        Ext::SetReadPosition(*request, 2);
        Ext::SetReadPosition(*output, Ext::GetWritePosition(*output));
    }
};

void Report(benchmark::State& state, int n, long long allocsBefore) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    if (BenchAllocationCount)
        state.counters["allocs/call"] =
            static_cast<double>(BenchAllocationCount() - allocsBefore) / static_cast<double>(state.iterations());
}

long long Allocations() { return BenchAllocationCount ? BenchAllocationCount() : 0; }

// The baseline: the same poses read into a plain array of records.
void BM_PlainPoseLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    std::vector<FightTransformRecord> out(static_cast<size_t>(n));
    std::vector<Body*> bodies;
    for (auto& b : scene.bodies) bodies.push_back(b.get());
    long long before = Allocations();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            Body& b = *bodies[static_cast<size_t>(i)];
            QnVector2 p = b.Position(), s = b.Scale();
            auto& r = out[static_cast<size_t>(i)];
            r.entityId = i + 1;
            r.x = p.x.RawValue();
            r.y = p.y.RawValue();
            r.scaleX = s.x.RawValue();
            r.scaleY = s.y.RawValue();
            r.angle = i % 4 == 0 ? (45LL << 32) : b.Angle().RawValue();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, n, before);
}
BENCHMARK(BM_PlainPoseLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GetAllTransformData(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    long long before = Allocations();
    for (auto _ : state) {
        scene.Rewind();
        FightHelper::GetAllTransformData(*scene.request, *scene.output);
    }
    Report(state, n, before);
}
BENCHMARK(BM_GetAllTransformData)->Arg(100)->Arg(1000)->Arg(10000);

// The motion form's baseline: the same bodies' positions, angles and velocities into an array.
void BM_PlainMotionLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    std::vector<FightMotionRecord> out(static_cast<size_t>(n));
    std::vector<Body*> bodies;
    for (auto& b : scene.bodies) bodies.push_back(b.get());
    long long before = Allocations();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            Body& b = *bodies[static_cast<size_t>(i)];
            QnVector2 p = b.Position(), v = b.LinearVelocity();
            auto& r = out[static_cast<size_t>(i)];
            r.entityId = i + 1;
            r.x = p.x.RawValue();
            r.y = p.y.RawValue();
            r.angle = i % 4 == 0 ? (45LL << 32) : b.Angle().RawValue();
            r.velocityX = v.x.RawValue();
            r.velocityY = v.y.RawValue();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, n, before);
}
BENCHMARK(BM_PlainMotionLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GetAllTransformAndVelocityData(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    long long before = Allocations();
    for (auto _ : state) {
        scene.Rewind();
        FightHelper::GetAllTransformAndVelocityData(*scene.request, *scene.output);
    }
    Report(state, n, before);
}
BENCHMARK(BM_GetAllTransformAndVelocityData)->Arg(100)->Arg(1000)->Arg(10000);

// The ring items alone: the same request read and six items written per entry, no bodies.
void BM_RingItemsOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    long long before = Allocations();
    for (auto _ : state) {
        scene.Rewind();
        int32_t count = FightTransformRequest::ReadCount(*scene.request);
        for (int32_t i = 0; i < count; ++i) {
            auto e = FightTransformRequest::ReadEntry(*scene.request);
            FightTransformRecord{e.entityId, 1, 2, 3, 4, e.angle}.Write(*scene.output);
        }
    }
    Report(state, n, before);
}
BENCHMARK(BM_RingItemsOnly)->Arg(100)->Arg(1000)->Arg(10000);

// One script call per frame, as the fight scripts make it.
void BM_GetAllTransformDataFromLua(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PoseScene scene(n);
    StateLock lock(scene.env.core().get());
    lua_State* L = scene.env.L();
    long long before = Allocations();
    for (auto _ : state) {
        scene.Rewind();
        lua_getglobal(L, "Frame");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    Report(state, n, before);
}
BENCHMARK(BM_GetAllTransformDataFromLua)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

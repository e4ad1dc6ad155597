// The physics package's step against raw Box2D on the same scene, settling (sleeping off) and
// asleep, with and without a contact subscriber; the cost of sub-stepping; heap allocations per
// step once the pools are warm.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QuendalBindings.h"
#include "platform/lua/Binder.h"

// Every allocation of the program goes through here, so a benchmark can count its own.
namespace {
std::atomic<long long> gAllocations{0};
// Out of line, so the compiler does not pair an inlined free with the matching new.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Over-aligned objects (fixtures, collision records) come through the aligned forms.
void* operator new(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

// Every allocation of the bench program so far, for the other benches' counters.
long long BenchAllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

using namespace Quendal;

namespace {

constexpr float kStep = 0.04f;
constexpr int kTerrainPieces = 500;
constexpr int kWarmUpSteps = 75;      // the boxes land and settle (sleeping is off)
constexpr int kFallAsleepSteps = 400;  // with sleeping allowed, every box is asleep after these
// The settling benchmarks run this many steps from a fresh scene: every run steps the world
// through the same states, so raw Box2D and the package compare like with like.
constexpr int kMeasuredSteps = 150;

// Box i of n dynamic boxes: columns 3 apart over the terrain, stacked 1.1 apart.
b2Vec2 BoxPosition(int i, int n) {
    int columns = n < 100 ? n : 100;
    return b2Vec2(-150.0f + 3.0f * static_cast<float>(i % columns), 1.0f + 1.1f * static_cast<float>(i / columns));
}
b2Vec2 TerrainPosition(int i) { return b2Vec2(static_cast<float>(i - kTerrainPieces / 2) + 0.5f, -0.5f); }

// ---- raw Box2D

struct RawScene {
    b2World world{b2Vec2(0.0f, -10.0f)};
    explicit RawScene(int boxes, bool sleep = false) {
        world.SetContinuousPhysics(false);  // as the package's Settings.ContinuousPhysics
        b2PolygonShape square;
        square.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < kTerrainPieces; ++i) {
            b2BodyDef bd;
            bd.position = TerrainPosition(i);
            world.CreateBody(&bd)->CreateFixture(&square, 0.0f);
        }
        for (int i = 0; i < boxes; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.allowSleep = sleep;
            bd.position = BoxPosition(i, boxes);
            b2FixtureDef fd;
            fd.shape = &square;
            fd.density = 1.0f;
            fd.friction = 0.2f;
            world.CreateBody(&bd)->CreateFixture(&fd);
        }
        for (int i = 0; i < (sleep ? kFallAsleepSteps : kWarmUpSteps); ++i) world.Step(kStep, 8, 3);
    }
    int Awake() const {
        int n = 0;
        for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
        return n;
    }
};

// ---- the package

struct Scene {
    std::shared_ptr<Physics2DWorldManager> m = std::make_shared<Physics2DWorldManager>();
    std::shared_ptr<Body> fast;

    explicit Scene(int boxes, bool sleep = false) : sleep(sleep) {
        m->Gravity(QnVector2(FP(0), FP(-10)));
        m->LockedTimeStep(FP(kStep));
        m->Init();
        auto square = std::make_shared<PolygonShape>();
        square->SetAsBox(FP(0.5f), FP(0.5f));
        int id = 1;
        for (int i = 0; i < kTerrainPieces; ++i) {
            BodyDef def;
            def.Position = QnVector2(FP(TerrainPosition(i).x), FP(TerrainPosition(i).y));
            auto body = m->GetWorld()->CreateBody(def);
            body->CreateFixture(square, FP::Zero);
            m->AddBody(body, id++);
        }
        for (int i = 0; i < boxes; ++i) {
            BodyDef def;
            def.BodyType = BodyType::Dynamic;
            def.AllowSleep = sleep;
            def.Position = QnVector2(FP(BoxPosition(i, boxes).x), FP(BoxPosition(i, boxes).y));
            auto body = m->GetWorld()->CreateBody(def);
            body->CreateFixture(square, FP::One);
            m->AddBody(body, id++);
            m->AddCollisionStay(id - 1);
        }
    }
    void WarmUp() {
        for (int i = 0; i < (sleep ? kFallAsleepSteps : kWarmUpSteps); ++i) m->UpdateStep();
    }
    int Awake() const {
        int n = 0;
        for (auto& b : m->GetWorld()->BodyList()) n += b->BodyType() == BodyType::Dynamic && b->IsAwake();
        return n;
    }
    // One body far above the piles that moves `speed` units per second to the right.
    void AddMover(float speed) {
        BodyDef def;
        def.BodyType = BodyType::Dynamic;
        def.AllowSleep = false;
        def.Position = QnVector2(FP(0), FP(200));
        fast = m->GetWorld()->CreateBody(def);
        auto circle = std::make_shared<CircleShape>(FP(0.25f));
        fast->CreateFixture(circle, FP::One);
        fast->IgnoreGravity(true);
        moverSpeed = speed;
    }
    void ResetMover() {
        fast->SetTransform(QnVector2(FP(0), FP(200)), FP::Zero);
        fast->LinearVelocity(QnVector2(FP(moverSpeed), FP(0)));
    }
    float moverSpeed = 0;
    bool sleep = false;
};

void BM_RawBox2DStep(benchmark::State& state) {
    RawScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.world.Step(kStep, 8, 3);
    state.counters["bodies"] = static_cast<double>(scene.world.GetBodyCount());
    state.counters["contacts"] = static_cast<double>(scene.world.GetContactCount());
}
BENCHMARK(BM_RawBox2DStep)->Arg(100)->Arg(500)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

void BM_UpdateStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    scene.WarmUp();
    long long before = gAllocations.load();
    for (auto _ : state) scene.m->UpdateStep();
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["contacts"] = static_cast<double>(scene.m->GetWorld()->_solver()->GetContactCount());
}
BENCHMARK(BM_UpdateStep)->Arg(100)->Arg(500)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

// The same with a C++ subscriber that receives every enter, stay and exit event.
void BM_UpdateStepCppHandler(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    long long events = 0;
    scene.m->OnCollisionDetected.Add(
        [&events](const std::string&, int, int, const std::shared_ptr<QnCollision2D>&) { ++events; });
    scene.WarmUp();
    long long before = gAllocations.load(), events0 = events;
    for (auto _ : state) scene.m->UpdateStep();
    auto n = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(gAllocations.load() - before) / n;
    state.counters["events/step"] = static_cast<double>(events - events0) / n;
}
BENCHMARK(BM_UpdateStepCppHandler)->Arg(500)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

// The records the manager keeps, one per ordered pair of fixtures that ever touched.
size_t RecordCount(const Physics2DWorldManager& m) {
    size_t n = 0;
    m.collisionInfo.ForEach([&n](const std::shared_ptr<Fixture>&, const auto& inner) { n += inner.Count(); });
    return n;
}

// Where the allocations of the steps above go (its time is not a measure: it counts the records
// after each step). A pair of fixtures that touches for the first time gets its record, kept
// until a body is removed; the steps in which no pair did must allocate nothing.
void BM_ContactEventAllocations(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    scene.m->OnCollisionDetected.Add([](const std::string&, int, int, const std::shared_ptr<QnCollision2D>&) {});
    scene.WarmUp();
    long long allocations = 0, inStepsWithoutNewPairs = 0;
    size_t records = RecordCount(*scene.m), newPairs = 0, stepsWithoutNewPairs = 0;
    for (auto _ : state) {
        long long before = gAllocations.load();
        scene.m->UpdateStep();
        long long made = gAllocations.load() - before;
        size_t now = RecordCount(*scene.m);
        allocations += made;
        newPairs += now - records;
        if (now == records) {
            ++stepsWithoutNewPairs;
            inStepsWithoutNewPairs += made;
        }
        records = now;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(allocations) / n;
    state.counters["new pairs/step"] = static_cast<double>(newPairs) / n;
    if (newPairs > 0) state.counters["allocs/new pair"] = static_cast<double>(allocations) / static_cast<double>(newPairs);
    state.counters["steps w/o new pairs"] = static_cast<double>(stepsWithoutNewPairs);
    state.counters["their allocs"] = static_cast<double>(inStepsWithoutNewPairs);
}
BENCHMARK(BM_ContactEventAllocations)->Arg(500)->Arg(2000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

// A world whose boxes are all asleep: raw Box2D and the package.
void BM_RawBox2DStepAsleep(benchmark::State& state) {
    RawScene scene(static_cast<int>(state.range(0)), true);
    for (auto _ : state) scene.world.Step(kStep, 8, 3);
    state.counters["awake"] = scene.Awake();
}
BENCHMARK(BM_RawBox2DStepAsleep)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_UpdateStepAsleep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    scene.WarmUp();
    long long before = gAllocations.load();
    for (auto _ : state) scene.m->UpdateStep();
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["awake"] = scene.Awake();
}
BENCHMARK(BM_UpdateStepAsleep)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same with a Lua handler subscribed through the script API.
void BM_UpdateStepLuaHandler(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Engine::Lua::LuaEnv env;
    Engine::Lua::Require(env, &RegisterQuendalBindings);
    {
        Engine::Lua::StateLock lock(env.core().get());
        Physics2DWorldManager::instance.store(scene.m);  // the state's own manager
    }
    env.DoString(
        "events = 0 Quendal.Physics2DWorldManager.instance.OnCollisionDetected:Add("
        "function(name, a, b, rec) events = events + 1 end)");
    scene.WarmUp();
    long long before = gAllocations.load();
    for (auto _ : state) scene.m->UpdateStep();
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateStepLuaHandler)->Arg(500)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

// Sub-stepping: a step with one body at 240 units/s (5 solver steps) against the same scene
// with the body at 10 units/s (1 solver step). The mover is put back before every step.
void BM_SubSteps(benchmark::State& state) {
    Scene scene(100);
    scene.WarmUp();
    scene.AddMover(static_cast<float>(state.range(0)));
    int subSteps = 0;
    for (auto _ : state) {
        scene.ResetMover();
        scene.m->UpdateStep();
        subSteps = scene.m->GetWorld()->LastSubStepCount();
    }
    state.counters["subSteps"] = subSteps;
}
BENCHMARK(BM_SubSteps)->Arg(10)->Arg(240)->Unit(benchmark::kMicrosecond);

}  // namespace

// The physics queries against raw Box2D with equivalent callbacks on the same world, the engine's
// line cast against a raw world of the same shapes, and a pose capture, clone, apply and return
// cycle of 1,000 records with its heap allocations once the pool is warm.
#include <benchmark/benchmark.h>
#include <box2d/b2_collision.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fight/helpers/BodyExtensions.h"
#include "fight/helpers/BodyInfo.h"
#include "fight/helpers/PoseBindings.h"
#include "fight/helpers/SyncBodyInfo.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/World.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/lua/LuaEnv.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/PhysicsWorld2D.h"

// A running total of heap allocations. The benchmarks read it just before the timed loop and again
// just after it and use only the difference, so what the setup allocates does not count.
long long BenchAllocationCount();

using namespace Quendal;

namespace {

// Both scenes use this count, with box i at x = 2i. The last box, at 398, starts at 397.5, so a
// ray from -3 to 397 ends just short of it and crosses 199 of the 200.
constexpr int kBoxes = 200;

// 200 unit boxes in a row (entities 1..200) and 50 small bodies above them (melee targets).
struct Scene {
    std::shared_ptr<Physics2DWorldManager> m = std::make_shared<Physics2DWorldManager>();
    std::vector<std::shared_ptr<Body>> targets;
    Scene() {
        m->Gravity(QnVector2::zero);
        m->Init();
        for (int i = 0; i < kBoxes; ++i) {
            BodyDef def;
            // Box i covers x from 2i - 0.5 to 2i + 0.5, with gaps of 1 between neighbours. The
            // area queries below aim at box 50, whose centre is x = 100.
            def.Position = QnVector2(FP(static_cast<float>(i) * 2), FP(0));
            auto b = m->world->CreateBody(def);
            auto shape = std::make_shared<PolygonShape>();
            shape->SetAsBox(FP(0.5f), FP(0.5f));
            b->CreateFixture(shape, FP::One);
            m->AddBody(b, i + 1);
        }
        for (int i = 0; i < 50; ++i) {
            BodyDef def;
            // The targets run from x = 0 to 24.5 at y = 3 with a radius of 0.2, so they stay clear
            // of the rays along y = 0 and of the area queries around x = 100.
            def.Position = QnVector2(FP(static_cast<float>(i) * 0.5f), FP(3));
            auto b = m->world->CreateBody(def);
            b->CreateFixture(std::make_shared<CircleShape>(FP(0.2f)), FP::One);
            // Ids 1000 to 1049 stay apart from the boxes' ids 1 to 200.
            m->AddNpc(b, 1000 + i, 2);
            targets.push_back(b);
        }
    }
    // The very b2World that the manager wraps, so a raw query walks the same tree and fixtures as
    // its manager counterpart.
    b2World& raw() { return *m->world->_solver(); }
};

// Built on the first call and shared by the benchmarks that follow; it is never deleted, so no
// teardown runs at exit. A benchmark must leave the bodies as it found them, or later ones measure
// a different world.
Scene& TheScene() {
    static Scene* s = new Scene();
    return *s;
}

// Call it right after the timed loop: the iteration count is complete then, and anything allocated
// in between would be added. 2,000 allocations over 1,000 iterations show as 2.
void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(BenchAllocationCount() - before) / static_cast<double>(state.iterations()));
}

// ---- rays

void BM_Raycast_Manager(benchmark::State& state) {
    Scene& s = TheScene();
    // One cast outside the count, its hit handed back, so that the loop starts with a hit in the
    // pool.
    s.m->raycastHitPool->Return(s.m->Raycast(QnVector2(FP(-3), FP(0)), QnVector2(FP(1), FP(0)), FP(400), false));
    long long before = BenchAllocationCount();
    for (auto _ : state) {
        auto hit = s.m->Raycast(QnVector2(FP(-3), FP(0)), QnVector2(FP(1), FP(0)), FP(400), false);
        benchmark::DoNotOptimize(hit.get());
        // Without the return, the next pass would find one hit fewer in the pool.
        s.m->raycastHitPool->Return(hit);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_Raycast_Manager);

// Box2D reports fixtures in tree order, not by distance. Returning 0 ends the cast at the first
// solid fixture reported, which need not be the nearest; -1 skips a sensor and carries on.
struct FirstHit final : b2RayCastCallback {
    b2Fixture* hit = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        if (f->IsSensor()) return -1;
        hit = f;
        return 0;
    }
};

void BM_Raycast_RawBox2D(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        FirstHit cb;
        // Box2D takes two end points where the manager takes origin, direction and distance: -3 +
        // 400 = 397.
        s.raw().RayCast(&cb, b2Vec2(-3, 0), b2Vec2(397, 0));
        benchmark::DoNotOptimize(cb.hit);
    }
}
BENCHMARK(BM_Raycast_RawBox2D);

void BM_RaycastAll_Manager(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        int n = s.m->RaycastAll(QnVector2(FP(-3), FP(0)), QnVector2(FP(1), FP(0)), FP(400), false);
        benchmark::DoNotOptimize(n);
        // The hits are left in the manager's own list. They go back to the pool first, since
        // clearing the list drops the handles needed to return them.
        for (auto& h : s.m->_result) s.m->raycastHitPool->Return(h);
        s.m->_result.clear();
    }
}
BENCHMARK(BM_RaycastAll_Manager);

struct AllHits final : b2RayCastCallback {
    std::vector<b2Fixture*>* out;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        if (f->IsSensor()) return -1;
        out->push_back(f);
        // 1 keeps the ray at full length, so every solid fixture along it is reported; returning
        // the fraction would clip the ray and lose those behind.
        return 1;
    }
};

void BM_RaycastAll_RawBox2D(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<b2Fixture*> out;
    for (auto _ : state) {
        // clear keeps the capacity, so the vector stops growing after the first pass.
        out.clear();
        AllHits cb;
        cb.out = &out;
        s.raw().RayCast(&cb, b2Vec2(-3, 0), b2Vec2(397, 0));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RaycastAll_RawBox2D);

// ---- area casts

void BM_CircleCastAll_Manager(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // The circle spans x = 90 to 110 and so touches 11 boxes, from box 45 at x = 90 to box 55
        // at x = 110.
        auto all = s.m->CircleCastAll(QnVector2(FP(100), FP(0)), FP(10), false);
        benchmark::DoNotOptimize(all.data());
        for (auto& h : all) s.m->raycastHitPool->Return(h);
    }
}
BENCHMARK(BM_CircleCastAll_Manager);

// QueryAABB yields candidates whose enlarged tree boxes meet the query box, so each one still
// needs the exact shape test. Returning true keeps the query going to the last candidate.
struct Overlaps final : b2QueryCallback {
    const b2Shape* shape;
    b2Transform at;
    std::vector<b2Fixture*>* out;
    bool ReportFixture(b2Fixture* f) override {
        // Child index 0 is enough because circles and polygons have a single child.
        if (!f->IsSensor() && b2TestOverlap(shape, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
            out->push_back(f);
        return true;
    }
};

// The bounding box and the exact test use the same unrotated transform; if they differed, the
// query could miss fixtures that do overlap. The callback only points at the shape and the output,
// which is enough as the query finishes before this returns.
void RawArea(b2World& world, const b2Shape& shape, b2Vec2 at, std::vector<b2Fixture*>& out) {
    Overlaps cb;
    cb.shape = &shape;
    cb.at.Set(at, 0);
    cb.out = &out;
    b2AABB box;
    shape.ComputeAABB(&box, cb.at, 0);
    world.QueryAABB(&cb, box);
}

void BM_CircleCastAll_RawBox2D(benchmark::State& state) {
    Scene& s = TheScene();
    b2CircleShape circle;
    circle.m_radius = 10;
    std::vector<b2Fixture*> out;
    for (auto _ : state) {
        out.clear();
        RawArea(s.raw(), circle, b2Vec2(100, 0), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CircleCastAll_RawBox2D);

void BM_PolygonCast_Manager(benchmark::State& state) {
    Scene& s = TheScene();
    PolygonShape tri(std::vector<QnVector2>{QnVector2(FP(-1), FP(0)), QnVector2(FP(1), FP(0)), QnVector2(FP(0), FP(1))});
    long long before = BenchAllocationCount();
    for (auto _ : state) {
        // The triangle's base lies at y = 0.4 from x = 99 to 101, and the boxes' tops are at 0.5,
        // so it dips 0.1 into box 50. The neighbours end at 98.5 and start at 101.5, which leaves
        // one possible hit.
        auto hit = s.m->PolygonCast(QnVector2(FP(100), FP(0.4f)), FP(0), tri, false);
        benchmark::DoNotOptimize(hit.get());
        s.m->raycastHitPool->Return(hit);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_PolygonCast_Manager);

// Returning true moves on to the next candidate; false ends the query at the first real overlap.
struct FirstOverlap final : b2QueryCallback {
    const b2Shape* shape;
    b2Transform at;
    b2Fixture* hit = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        if (f->IsSensor() || !b2TestOverlap(shape, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) return true;
        hit = f;
        return false;
    }
};

void BM_PolygonCast_RawBox2D(benchmark::State& state) {
    Scene& s = TheScene();
    b2PolygonShape tri;
    b2Vec2 pts[3] = {{-1, 0}, {1, 0}, {0, 1}};
    // Set works out the convex hull, so the triangle is built once, outside the timed loop.
    tri.Set(pts, 3);
    for (auto _ : state) {
        FirstOverlap cb;
        cb.shape = &tri;
        cb.at.Set(b2Vec2(100, 0.4f), 0);
        b2AABB box;
        tri.ComputeAABB(&box, cb.at, 0);
        s.raw().QueryAABB(&cb, box);
        benchmark::DoNotOptimize(cb.hit);
    }
}
BENCHMARK(BM_PolygonCast_RawBox2D);

void BM_ShapeCollides100(benchmark::State& state) {
    Scene& s = TheScene();
    CircleShape probe(FP(3));
    long long before = BenchAllocationCount();
    for (auto _ : state) {
        // Reset on each pass so that the reader lambda starts over: its first call moves at from
        // -1 to 0 and returns 100, the next ones return 1, 2, 3 and so on, which are ids of boxes.
        int at = -1, written = 0;
        s.m->ShapeCollides(
            probe, QnVector2(FP(100), FP(0)), FP(0), 1, false, [&at] { return at++ < 0 ? 100 : at; },
            [&written](int v) { written += v; });
        benchmark::DoNotOptimize(written);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_ShapeCollides100);

void BM_FindNearAttackTarget50(benchmark::State& state) {
    Scene& s = TheScene();
    long long before = BenchAllocationCount();
    for (auto _ : state) {
        NearAttackTarget t;
        // The closest target centre is number 24, id 1024, at (12, 3), one unit above the query
        // point.
        s.m->FindNearAttackTarget(QnVector2(FP(12), FP(2)), FP(1000), t);
        benchmark::DoNotOptimize(t.id);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_FindNearAttackTarget50);

// ---- the engine's line cast against a raw world of the same 200 boxes

struct EngineScene {
    b2World raw{b2Vec2(0, 0)};
    EngineScene() {
        for (int i = 0; i < kBoxes; ++i) {
            auto o = Engine::SceneObject::New("box");
            o->transform()->SetPosition({static_cast<float>(i) * 2, 0, 0});
            // The collider keeps its default size, which the raw box below has to match: half
            // extents of 0.5 make it 1 by 1.
            o->AddComponent<Engine::BoxCollider>();
            b2BodyDef def;
            def.position.Set(static_cast<float>(i) * 2, 0);
            b2PolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            raw.CreateBody(&def)->CreateFixture(&box, 0);
        }
    }
};

EngineScene& TheEngineScene() {
    static EngineScene* s = new EngineScene();
    return *s;
}

void BM_LineCast10_Engine(benchmark::State& state) {
    // Called only to have the boxes in place, since LineCast is static and takes no scene.
    TheEngineScene();
    std::vector<Engine::LineHit2D> hits;
    // A first cast outside the count lets hits grow to its size.
    Engine::PhysicsWorld2D::LineCast({-3, 0}, {397, 0}, -1, 10, hits);
    long long before = BenchAllocationCount();
    for (auto _ : state) {
        int n = Engine::PhysicsWorld2D::LineCast({-3, 0}, {397, 0}, -1, 10, hits);
        benchmark::DoNotOptimize(n);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_LineCast10_Engine);

// Keeps the fraction with each fixture because the reports come unsorted; returning 1 collects
// everything on the line, so the nearest can be picked afterwards.
struct Collect final : b2RayCastCallback {
    std::vector<std::pair<float, b2Fixture*>>* out;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        out->push_back({fraction, f});
        return 1;
    }
};

void BM_LineCast10_RawBox2D(benchmark::State& state) {
    EngineScene& s = TheEngineScene();
    std::vector<std::pair<float, b2Fixture*>> out;
    for (auto _ : state) {
        out.clear();
        Collect cb;
        cb.out = &out;
        s.raw.RayCast(&cb, b2Vec2(-3, 0), b2Vec2(397, 0));
        // Sorting has to come before the cut: of the 199 fixtures collected, the ten kept are the
        // boxes at x = 0 to 18.
        std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
        // The min stops resize from padding a shorter list with null entries.
        out.resize(std::min<size_t>(out.size(), 10));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LineCast10_RawBox2D);

// ---- pose records: a character of 999 colliders, 1,000 records a cycle

void BM_PoseCycle1000(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the environment and its bindings are set up once and kept.
    static Engine::Lua::LuaEnv* env = [] {
        auto* e = new Engine::Lua::LuaEnv();
        Engine::Lua::Require(*e, &RegisterPoseRecordBindings);  // the registry names the records' class
        return e;
    }();
    (void)env;
    auto m = std::make_shared<Physics2DWorldManager>();
    m->Init();
    // Published for code that looks the manager up through instance; it stays so until the
    // character is destroyed at the end.
    Physics2DWorldManager::instance.store(m);
    BodyDef def;
    def.BodyType = BodyType::Dynamic;
    auto body = m->world->CreateBody(def);
    m->AddBody(body, 1);
    auto root = Engine::SceneObject::New("character");
    for (int i = 0; i < 999; ++i) {
        auto part = Engine::SceneObject::New("part");
        part->transform()->SetParent(root->transform(), false);
        // A grid of 30 columns with a step of 0.1: part 31 sits at (0.1, 0.1) and the last, 998,
        // at (0.8, 3.3).
        part->transform()->SetLocalPosition({static_cast<float>(i % 30) * 0.1f, static_cast<float>(i / 30) * 0.1f, 0});
        part->AddComponent<Engine::BoxCollider>();
    }
    auto sync = root->AddComponent<SyncBodyInfo>();
    // Setup runs once all parts hang below the root, and gets id 1, the one AddBody gave the body
    // above.
    sync->Setup(root->transform(), root->transform(), 1);
    // The clone is applied to the body before it is returned, as a returned record may be handed
    // out again. Skipping the return would leave the next clone without records to reuse.
    auto cycle = [&] {
        sync->UpdateInfo();
        auto clone = sync->CloneBodyInfo();
        BodyExtensions::SyncBodyAndFixtureInfo(*body, *clone, true);
        BodyInfo::Return(clone);
    };
    for (int i = 0; i < 3; ++i) cycle();  // warm
    long long before = BenchAllocationCount();
    for (auto _ : state) cycle();
    CountAllocations(state, before);
    Engine::Object::DestroyNow(root);
    // Drops the global reference, so the manager does not outlive this run and the next one starts
    // with its own.
    Physics2DWorldManager::instance.store(nullptr);
}
BENCHMARK(BM_PoseCycle1000);

}  // namespace

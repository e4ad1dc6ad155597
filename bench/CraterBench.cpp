// One shot at the terrain: a 12-gon crater cut from a terrain of 20 outlines of about 100
// points, the touched outlines re-partitioned into convex shapes, and the clip position of the
// crater against the terrain body. Baselines: the Clipper difference alone and the
// re-partition alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "fight/quendal/World.h"
#include "fight/quendal/tools/FSHelper.h"

using namespace Quendal;

namespace {

// 20 strips of width 10 span x from 0 to 200.
constexpr int kOutlines = 20;
constexpr float kWidth = 10.0f;
// Clipper works on integers, so coordinates are kept to a thousandth: 1.5 becomes 1500, and finer
// detail is cut off by the cast.
constexpr float kScale = 1000.0f;

// Holds the ground twice: as outlines for the Clipper cut and as convex fixtures on a body for the
// clip position. Both come from the same points.
struct Terrain {
    std::vector<std::vector<QnVector2>> outlines;  // counter-clockwise strips side by side
    std::shared_ptr<World> world = std::make_shared<World>(QnVector2(FP(0), FP(-10)));
    std::shared_ptr<Body> body;

    Terrain() {
        for (int o = 0; o < kOutlines; ++o) {
            std::vector<QnVector2> v;
            float x0 = static_cast<float>(o) * kWidth;
            // A flat bottom of 50 points and a bumpy ground line of 50 points.
            for (int i = 0; i < 50; ++i) v.emplace_back(FP(x0 + kWidth * static_cast<float>(i) / 49.0f), FP(0));
            // Walks back from right to left so that the outline closes counter-clockwise after the
            // bottom's left-to-right run. The height stays between 6.1 and 9.9, so the ground line
            // never meets the bottom.
            for (int i = 49; i >= 0; --i) {
                float x = x0 + kWidth * static_cast<float>(i) / 49.0f;
                v.emplace_back(FP(x), FP(8.0f + std::sin(x * 0.7f) * 1.5f + std::sin(x * 2.3f) * 0.4f));
            }
            outlines.push_back(std::move(v));
        }
        BodyDef def;
        body = world->CreateBody(def);
        for (auto& o : outlines)
            for (auto& s : FSHelper::GetPolygonShapesByVerts(o)) {
                body->CreateFixture(s, FP(1));
                // Each shape from GetPolygonShapesByVerts is handed back once it has been used;
                // the benchmarks below keep the same pairing.
                FSHelper::ReturnShape(s);
            }
    }
};

// Built on first use and shared by all the benchmarks, so they see the same ground and none of
// them times its construction inside its loop. It is never deleted.
Terrain& TheTerrain() {
    static Terrain* t = new Terrain();
    return *t;
}

ClipperLib::Path ToPath(const std::vector<QnVector2>& v) {
    ClipperLib::Path p;
    for (auto& q : v)
        p.emplace_back(static_cast<ClipperLib::cInt>(q.x._floatValue * kScale),
                       static_cast<ClipperLib::cInt>(q.y._floatValue * kScale));
    return p;
}

std::vector<QnVector2> Crater(float cx, float cy, float r) {
    std::vector<QnVector2> c;
    for (int k = 0; k < 12; ++k) {
        // The step is a twelfth of a full turn, so the corners lie 30 degrees apart, starting at
        // (cx + r, cy) and going counter-clockwise.
        float a = static_cast<float>(k) * 0.5235988f;
        c.emplace_back(FP(cx + std::cos(a) * r), FP(cy + std::sin(a) * r));
    }
    return c;
}

// The outlines the crater touches, minus the crater.
std::vector<std::vector<QnVector2>> Cut(const Terrain& t, const std::vector<QnVector2>& crater, float cx, float r) {
    std::vector<std::vector<QnVector2>> pieces;
    for (int o = 0; o < kOutlines; ++o) {
        float x0 = static_cast<float>(o) * kWidth;
        // Skips strips that the crater's x range misses. With cx = 10 and r = 1.5 the range is 8.5
        // to 11.5, so the strips 0 to 10 and 10 to 20 are both cut.
        if (cx + r < x0 || cx - r > x0 + kWidth) continue;
        ClipperLib::Clipper c;
        c.AddPath(ToPath(t.outlines[static_cast<size_t>(o)]), ClipperLib::ptSubject, true);
        c.AddPath(ToPath(crater), ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        // The even-odd rule makes the result independent of the direction in which the paths run.
        // One strip may yield several pieces, each treated as an outline of its own.
        c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        for (auto& path : out) {
            std::vector<QnVector2> v;
            for (auto& p : path)
                v.emplace_back(FP(static_cast<float>(p.X) / kScale), FP(static_cast<float>(p.Y) / kScale));
            pieces.push_back(std::move(v));
        }
    }
    return pieces;
}

// Spreads the shots in a fixed order: 3, 40, 77, 114, 151, 188, 35 and so on. 37 and 190 share no
// factor, so all 190 positions from 3 to 192 come up before one repeats, and a crater of radius
// 1.5 stays inside the terrain.
float ShotX(int64_t i) { return 3.0f + static_cast<float>((i * 37) % 190); }

// The pieces are counted and thrown away, not put back into the terrain, so each shot meets uncut
// ground and its cost does not depend on the shots before it.
void BM_CraterShot(benchmark::State& state) {
    Terrain& t = TheTerrain();
    int64_t i = 0;
    size_t shapes = 0;
    for (auto _ : state) {
        float cx = ShotX(i++), cy = 8.0f, r = 1.5f;
        QnVector2 hit;
        FSHelper::Clip(FP(cx), FP(cy), FP(r), t.body, QnVector2(FP(cx - 20), FP(20)), hit);
        benchmark::DoNotOptimize(hit);
        for (auto& piece : Cut(t, Crater(cx, cy, r), cx, r)) {
            auto made = FSHelper::GetPolygonShapesByVerts(piece);
            shapes += made.size();
            for (auto& s : made) FSHelper::ReturnShape(s);
        }
    }
    // i equals the number of shots fired, so this is the mean number of convex shapes one shot
    // leaves to build.
    state.counters["shapes/shot"] = benchmark::Counter(static_cast<double>(shapes) / static_cast<double>(i));
}
BENCHMARK(BM_CraterShot)->Unit(benchmark::kMicrosecond);

// Uses the same positions, height and radius as the full shot, so its time can be set against that
// one directly.
void BM_CraterBaselineCutOnly(benchmark::State& state) {
    Terrain& t = TheTerrain();
    int64_t i = 0;
    for (auto _ : state) {
        float cx = ShotX(i++);
        auto pieces = Cut(t, Crater(cx, 8.0f, 1.5f), cx, 1.5f);
        benchmark::DoNotOptimize(pieces);
    }
}
BENCHMARK(BM_CraterBaselineCutOnly)->Unit(benchmark::kMicrosecond);

void BM_CraterRepartitionOnly(benchmark::State& state) {
    Terrain& t = TheTerrain();
    std::vector<std::vector<std::vector<QnVector2>>> cuts;
    // The first 64 shots are cut in advance, which leaves only the partition into convex shapes in
    // the timed loop; the loop then cycles through them.
    for (int64_t k = 0; k < 64; ++k) cuts.push_back(Cut(t, Crater(ShotX(k), 8.0f, 1.5f), ShotX(k), 1.5f));
    int64_t i = 0;
    for (auto _ : state) {
        for (auto& piece : cuts[static_cast<size_t>(i++ % 64)]) {
            auto made = FSHelper::GetPolygonShapesByVerts(piece);
            for (auto& s : made) FSHelper::ReturnShape(s);
        }
    }
}
BENCHMARK(BM_CraterRepartitionOnly)->Unit(benchmark::kMicrosecond);

// Repeats the Clip call of the full shot with the same arguments, so the three partial benchmarks
// together cover its main steps.
void BM_CraterClipPositionOnly(benchmark::State& state) {
    Terrain& t = TheTerrain();
    int64_t i = 0;
    for (auto _ : state) {
        float cx = ShotX(i++);
        QnVector2 hit;
        FSHelper::Clip(FP(cx), FP(8.0f), FP(1.5f), t.body, QnVector2(FP(cx - 20), FP(20)), hit);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_CraterClipPositionOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

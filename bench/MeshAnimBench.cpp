// Baked vertex animation: 20 meshes of 5,000 vertices stepped once per frame by their players
// (the step added, the vertices written, the normals recomputed over a grid of triangles)
// against a plain loop doing the same interpolation on bare arrays, and the players on meshes
// without triangles (the interpolation and the write alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "presentation/meshanim/MeshAnimationPlayer.h"

using namespace Engine;

namespace {

// The grid of 100 by 50 gives the 5,000 vertices, and four frames give three pairs to interpolate
// between.
constexpr int kMeshes = 20, kCols = 100, kRows = 50, kVertices = kCols * kRows, kFrames = 4;

// Frames are stored one after another, so vertex v of frame f is at f * kVertices + v. Only z
// changes between frames: vertex 10 has v % 7 = 3 and so goes through z = 0, 0.3, 0.6 and 0.9.
std::shared_ptr<MeshAnim::MeshAnimationAsset> Clip() {
    auto a = std::make_shared<MeshAnim::MeshAnimationAsset>();
    a->_VertexNumber = kVertices;
    a->_FrameNumber = kFrames;
    for (int f = 0; f < kFrames; ++f)
        for (int v = 0; v < kVertices; ++v)
            a->_VerticesAnimationArray.push_back(
                {static_cast<float>(v % kCols), static_cast<float>(v / kCols), 0.1f * static_cast<float>(f * (v % 7))});
    return a;
}

// The vertices start at zero, as only their number matters here. The full grid has 99 * 49 = 4,851
// cells, so 9,702 triangles.
std::shared_ptr<Mesh> Grid(bool triangles) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::vector<Vector3>(kVertices));
    if (!triangles) return m;
    std::vector<int> t;
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kCols; ++c) {
            int a = r * kCols + c;
            // Two triangles per cell, sharing its diagonal: the first cell gives 0, 100, 1 and 1,
            // 100, 101. The loops stop one row and one column early, so that a + kCols + 1 stays
            // within the vertices.
            t.insert(t.end(), {a, a + kCols, a + 1, a + 1, a + kCols, a + kCols + 1});
        }
    m->SetTriangles(std::move(t));
    return m;
}

// All players share one clip, but each has its own mesh, so every vertex write goes to separate
// memory.
void Players(benchmark::State& state, bool triangles) {
    auto clip = Clip();
    std::vector<std::shared_ptr<SceneObject>> objects;
    std::vector<std::shared_ptr<MeshAnim::MeshAnimationPlayer>> players;
    for (int i = 0; i < kMeshes; ++i) {
        auto go = SceneObject::New("mesh");
        go->AddComponent<MeshFilter>()->SetBaseMesh(Grid(triangles));
        auto p = go->AddComponent<MeshAnim::MeshAnimationPlayer>();
        p->_MeshAnimationAsset = clip;
        p->_IsLoop = true;
        // No engine loop runs in this benchmark, so Start is called by hand here and Update in the
        // timed loop; one pass over the players stands for one frame.
        p->Start();
        p->Play();
        objects.push_back(go);
        players.push_back(p);
    }
    for (auto _ : state) {
        for (auto& p : players) p->Update();
        benchmark::DoNotOptimize(players.front()->_Vertice.data());
    }
    state.counters["vertices/frame"] = kMeshes * kVertices;
    for (auto& go : objects) Object::DestroyNow(go);
}

void BM_MeshAnimationPlayers(benchmark::State& state) { Players(state, true); }
void BM_MeshAnimationPlayersNoTriangles(benchmark::State& state) { Players(state, false); }

// The same interpolation: per mesh a step per vertex once per frame pair, added every frame.
void BM_PlainInterpolationLoop(benchmark::State& state) {
    auto clip = Clip();
    const auto& all = clip->_VerticesAnimationArray;
    // Each mesh starts as a copy of the first frame, and its steps are filled in when frame is 0,
    // before they are first added.
    std::vector<std::vector<Vector3>> working(kMeshes, std::vector<Vector3>(all.begin(), all.begin() + kVertices));
    std::vector<std::vector<Vector3>> step(kMeshes, std::vector<Vector3>(kVertices));
    int frame = 0, index = 0;
    const int speed = 30;
    for (auto _ : state) {
        for (int m = 0; m < kMeshes; ++m) {
            auto& w = working[static_cast<size_t>(m)];
            auto& s = step[static_cast<size_t>(m)];
            // The step is computed once per pair and then added 30 times. For vertex 10 the z step
            // is 0.3 / 30 = 0.01, which reaches the next frame's z up to float rounding.
            if (frame == 0) {
                const Vector3* from = all.data() + static_cast<size_t>(index) * kVertices;
                const Vector3* to = from + kVertices;
                for (int v = 0; v < kVertices; ++v) s[static_cast<size_t>(v)] = (to[v] - from[v]) / static_cast<float>(speed);
            }
            for (int v = 0; v < kVertices; ++v) w[static_cast<size_t>(v)] = w[static_cast<size_t>(v)] + s[static_cast<size_t>(v)];
        }
        if (++frame == speed) {
            frame = 0;
            // index runs through 0, 1 and 2, so the target frame is at most the last one. After 90
            // iterations the first frame is copied back; without that the next steps would be
            // added on top of the final pose and the vertices would drift away.
            if (++index + 1 >= kFrames) {
                index = 0;
                for (int m = 0; m < kMeshes; ++m)
                    std::copy(all.begin(), all.begin() + kVertices, working[static_cast<size_t>(m)].begin());
            }
        }
        benchmark::DoNotOptimize(working.front().data());
    }
    // 20 meshes of 5,000 vertices make 100,000 per frame, the same figure in both kinds of run, so
    // their times compare directly.
    state.counters["vertices/frame"] = kMeshes * kVertices;
}

}  // namespace

BENCHMARK(BM_MeshAnimationPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshAnimationPlayersNoTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainInterpolationLoop)->Unit(benchmark::kMicrosecond);

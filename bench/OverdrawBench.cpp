// The overdraw pass over the demo scene (three overlapping quads) at 1280 x 720: the
// counting render into the float target and the kernel's block sums, per frame. Baselines: the
// rasteriser colouring one quad over the whole screen against a plain fill of the same pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "devtools/Overdraw.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

using namespace Engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

void BM_OverdrawPassDemoScene(benchmark::State& state) {
    Loop::ResetForTests();
    Screen::SetResolution(kWidth, kHeight);
    OverdrawAssets::EnsureInstalled();
    auto analysed = BuildOverdrawDemoScene();
    auto own = SceneObject::New("OverdrawCamera")->AddComponent<Camera>();
    own->transform()->SetPosition(analysed->transform()->position());
    OverdrawSampling sampling;
    std::shared_ptr<RenderTexture> texture;
    PrepareOverdrawCamera(*own, *analysed, ShaderProgram::Find(OverdrawAssets::ReplacementShader), texture);
    auto kernel = ComputeShader::Find(OverdrawAssets::ComputeShaderName);
    for (auto _ : state) {
        own->Render();
        sampling.MeasureFrame(*kernel, texture);
        benchmark::DoNotOptimize(sampling.totalShadedFragments);
    }
    state.counters["ratio"] = sampling.overdrawRatio;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    Loop::ResetForTests();
}
BENCHMARK(BM_OverdrawPassDemoScene)->Unit(benchmark::kMillisecond);

// One opaque quad over every pixel, coloured through the spans.
void BM_RasteriserFullScreenQuad(benchmark::State& state) {
    Texture2D picture(kWidth, kHeight, TextureFormat::RGBA32, false);
    RasterTriangle a, b;
    a.p[0] = {0, 0}, a.p[1] = {kWidth, 0}, a.p[2] = {kWidth, kHeight};
    b.p[0] = {0, 0}, b.p[1] = {kWidth, kHeight}, b.p[2] = {0, kHeight};
    a.color = b.color = Color{0.2f, 0.4f, 0.6f, 1};
    std::vector<RasterTriangle> quad{a, b};
    for (auto _ : state) {
        Rasteriser::Paint(quad, picture);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RasteriserFullScreenQuad)->Unit(benchmark::kMillisecond);

// The same quad counted into a float buffer (what the overdraw pass does per triangle).
void BM_RasteriserFullScreenCount(benchmark::State& state) {
    std::vector<float> counts(static_cast<size_t>(kWidth) * kHeight, 0);
    RasterTriangle a, b;
    a.p[0] = {0, 0}, a.p[1] = {kWidth, 0}, a.p[2] = {kWidth, kHeight};
    b.p[0] = {0, 0}, b.p[1] = {kWidth, kHeight}, b.p[2] = {0, kHeight};
    std::vector<RasterTriangle> quad{a, b};
    for (auto _ : state) {
        Rasteriser::Count(quad, kWidth, kHeight, counts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RasteriserFullScreenCount)->Unit(benchmark::kMillisecond);

// The baseline: every pixel set to one colour with a plain fill.
void BM_PlainFillSameArea(benchmark::State& state) {
    Texture2D picture(kWidth, kHeight, TextureFormat::RGBA32, false);
    for (auto _ : state) {
        Rasteriser::Fill(picture, Color{0.2f, 0.4f, 0.6f, 1});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainFillSameArea)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The baseline of the counting: a plain fill of a float per pixel.
void BM_PlainFillSameAreaFloats(benchmark::State& state) {
    std::vector<float> counts(static_cast<size_t>(kWidth) * kHeight, 0);
    float v = 0;
    for (auto _ : state) {
        std::fill(counts.begin(), counts.end(), v += 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainFillSameAreaFloats)->Unit(benchmark::kMillisecond);
}  // namespace

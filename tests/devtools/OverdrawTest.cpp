#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "devtools/Overdraw.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

using namespace Engine;

namespace {

// The demo scene on a 320 x 160 screen: 16 pixels per unit, so the three 6 x 6 quads cover
// x [80, 176), [112, 208) and [144, 240) of the rows [32, 128): 3 x 96 x 96 fragments over the
// 10 x 5 whole blocks of the screen.
constexpr std::int64_t kQuadPixels = 96 * 96;
constexpr std::int64_t kFragments = 3 * kQuadPixels;
constexpr float kRatio = static_cast<float>(kFragments) / (320.0f * 160.0f);

class OverdrawTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetResolution(320, 160); }
    std::shared_ptr<Overdraw> Build() {
        Overdraw::BuildScene();
        return SceneObject::Find("OverdrawCamera")->FindComponent<Overdraw>();
    }
    LogCapture capture;
};

TEST_F(OverdrawTest, ThreeOverlappingQuadsCountEachPixelOncePerQuad) {
    auto overdraw = Build();
    Loop::RunFrame(0.1f);
    auto tex = overdraw->_overdrawTexture;
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 320);
    EXPECT_EQ(tex->GetPixel(10, 80).r, 0);    // no quad
    EXPECT_EQ(tex->GetPixel(100, 80).r, 1);   // a
    EXPECT_EQ(tex->GetPixel(130, 80).r, 2);   // a, b
    EXPECT_EQ(tex->GetPixel(150, 80).r, 3);   // a, b, c
    EXPECT_EQ(tex->GetPixel(150, 127).r, 3);  // last row of the quads
    EXPECT_EQ(tex->GetPixel(150, 128).r, 0);
    EXPECT_EQ(tex->GetPixel(239, 80).r, 1);
    EXPECT_EQ(tex->GetPixel(240, 80).r, 0);
    EXPECT_EQ(overdraw->totalShadedFragments(), kFragments);
    EXPECT_FLOAT_EQ(overdraw->overdrawRatio(), kRatio);
    EXPECT_FLOAT_EQ(overdraw->maxOverdraw(), kRatio);
}

// Frames of the loop: each late update advances the interval, then the camera renders and the
// frame is measured.
struct IntervalCase {
    const char* name;
    bool measuring;             // with the kernel (without it no frame is measured)
    std::vector<float> dts;
    std::int64_t intervalFragments;
    float intervalAverageFragments;
    float intervalAverageOverdraw;
    std::int64_t framesAfter;   // frames accumulated since the last result
    const char* text;
};

TEST_F(OverdrawTest, AtFullHdEachQuadCountsItsPixelsOnce) {
    // 108 pixels per unit: 648 x 648 pixels a quad, whatever the rounding of their diagonals.
    Screen::SetResolution(1920, 1080);
    auto overdraw = Build();
    Loop::RunFrame(0.1f);
    EXPECT_EQ(overdraw->totalShadedFragments(), 3 * 648 * 648);
    const auto& px = overdraw->_overdrawTexture->pixels();
    float most = 0;
    for (const auto& p : px) most = std::max(most, p.r);
    EXPECT_EQ(most, 3);
}

TEST_F(OverdrawTest, IntervalResultsFollowTheTable) {
    const float r = kRatio;
    const IntervalCase cases[] = {
        // 1.0 does not exceed the interval: the third frame closes it, over two frames.
        {"boundary", true, {0.5f, 0.5f, 0.5f}, 2 * kFragments, static_cast<float>(kFragments), r, 1,
         "Overdraw(Cur/Max):0.54 / 0.54"},
        {"open", true, {0.25f, 0.25f, 0.25f}, 0, 0, 0, 3, ""},
        {"one long frame", true, {0.4f, 1.2f}, kFragments, static_cast<float>(kFragments), r, 1,
         "Overdraw(Cur/Max):0.54 / 0.54"},
        // Nothing measured in the interval: zero averages, not a division by zero.
        {"no frames", false, {0.6f, 0.6f}, 0, 0, 0, 0, "Overdraw(Cur/Max):0.00 / 0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loop::ResetForTests();
        Screen::SetResolution(320, 160);
        auto overdraw = Build();
        if (!c.measuring) overdraw->_computeShader.reset();
        for (float dt : c.dts) Loop::RunFrame(dt);
        EXPECT_EQ(overdraw->intervalShadedFragments(), c.intervalFragments);
        EXPECT_FLOAT_EQ(overdraw->intervalAverageShadedFragments(), c.intervalAverageFragments);
        EXPECT_FLOAT_EQ(overdraw->intervalAverageOverdraw(), c.intervalAverageOverdraw);
        EXPECT_EQ(overdraw->sampling.intervalFrames, c.framesAfter);
        EXPECT_EQ(overdraw->resultText->text, c.text);
        EXPECT_FALSE(std::isnan(overdraw->accumulatedAverageOverdraw()));
    }
}

TEST_F(OverdrawTest, ResizeMakesANewTextureAndTheBlocksFollow) {
    auto overdraw = Build();
    Loop::RunFrame(0.1f);
    auto first = overdraw->_overdrawTexture;
    int dispatches = overdraw->_computeShader->dispatchCount();
    Screen::SetResolution(640, 320);  // 32 px per unit: four times the fragments, same ratio
    Loop::RunFrame(0.1f);
    auto second = overdraw->_overdrawTexture;
    ASSERT_NE(first, second);
    EXPECT_EQ(second->width(), 640);
    EXPECT_EQ(second->height(), 320);
    EXPECT_EQ(overdraw->_overdrawCamera->targetTexture(), second);
    EXPECT_EQ(overdraw->_computeShader->dispatchCount(), dispatches + 1);
    EXPECT_EQ(overdraw->totalShadedFragments(), 4 * kFragments);
    EXPECT_FLOAT_EQ(overdraw->overdrawRatio(), kRatio);
}

TEST_F(OverdrawTest, UnderOneBlockNothingIsMeasured) {
    Screen::SetResolution(20, 600);
    auto overdraw = Build();
    Loop::RunFrame(0.1f);
    EXPECT_EQ(overdraw->overdrawRatio(), 0);
    EXPECT_EQ(overdraw->totalShadedFragments(), 0);
    EXPECT_EQ(overdraw->sampling.intervalFrames, 0);
}

TEST_F(OverdrawTest, OnlyWholeBlocksAreSummed) {
    // 70 x 40: 2 x 1 whole blocks; a quad over everything adds 1 per pixel.
    Screen::SetResolution(70, 40);
    auto overdraw = Build();
    for (const char* q : {"quad_a", "quad_b", "quad_c"}) SceneObject::Find(q)->SetActive(false);
    auto cover = SceneObject::New("cover")->AddComponent<SpriteRenderer>();
    cover->SetLocalBounds(Bounds({0, 0, 0}, {100, 100, 0}));
    Loop::RunFrame(0.1f);
    EXPECT_EQ(overdraw->totalShadedFragments(), 2 * 32 * 32);
    EXPECT_FLOAT_EQ(overdraw->overdrawRatio(), 1.0f);
}

TEST_F(OverdrawTest, SetOpenCloseHidesTheTextAndStopsMeasuring) {
    auto overdraw = Build();
    overdraw->setOpenClose(false);
    EXPECT_FALSE(overdraw->resultText->sceneObject()->activeOwn());
    Loop::RunFrame(0.1f);
    EXPECT_FALSE(overdraw->_overdrawTexture);
    EXPECT_EQ(overdraw->totalShadedFragments(), 0);
    overdraw->setOpenClose(true);
    Loop::RunFrame(0.1f);
    EXPECT_EQ(overdraw->totalShadedFragments(), kFragments);
}

TEST_F(OverdrawTest, MonitorWaitsForItsCameraAndMeasuresAgainAfterStop) {
    OverdrawMonitor::AssignCamera("MainCamera");  // no camera of that name yet
    auto monitor = OverdrawMonitor::Instance();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(capture.Contains("create OverdrawMonitor"));
    EXPECT_TRUE(capture.Contains("[ overdraw monotor enable ]"));
    EXPECT_EQ(monitor->objectHideFlags, OverdrawMonitor::kHideFlags);
    Loop::RunFrame(0.1f);  // starts without the camera: no copy, but the kernel is loaded
    EXPECT_TRUE(monitor->_computeShader);
    EXPECT_FALSE(monitor->_overdrawTexture);
    EXPECT_EQ(monitor->TotalShadedFragments(), 0);

    BuildOverdrawDemoScene();
    Loop::RunFrame(0.1f);
    EXPECT_EQ(monitor->TotalShadedFragments(), kFragments);
    EXPECT_FLOAT_EQ(monitor->OverdrawRatio(), kRatio);

    monitor->Stop();
    EXPECT_TRUE(monitor->disabled);
    EXPECT_TRUE(capture.Contains("[ overdraw monotor diable ]"));
    EXPECT_FALSE(monitor->sampling.resultBuffer);
    monitor->ResetExtreemes();
    monitor->StartMeasurement();
    Loop::RunFrame(0.1f);
    EXPECT_TRUE(monitor->sampling.resultBuffer);
    EXPECT_EQ(monitor->TotalShadedFragments(), kFragments);
    EXPECT_FLOAT_EQ(monitor->MaxOverdraw(), kRatio);

    // Interval: SampleTime 1, three frames of 0.1 measured so far; 1.05 more closes it.
    monitor->SetSampleTime(0.25f);
    monitor->ResetSampling();
    Loop::RunFrame(0.2f);
    Loop::RunFrame(0.1f);
    EXPECT_EQ(monitor->IntervalShadedFragments(), kFragments);
    EXPECT_FLOAT_EQ(monitor->IntervalAverageOverdraw(), kRatio);

    OverdrawMonitor::AssignCamera("MainCamera");
    EXPECT_NE(OverdrawMonitor::Instance(), monitor);
    Loop::RunFrame(0.1f);
    EXPECT_FALSE(monitor->IsAlive());
}

TEST(OverdrawKernelTest, BlocksPastTheOutputAreNotWritten) {
    // 3 x 2 blocks into a buffer of 4: the first four blocks' sums, nothing beyond.
    OverdrawAssets::EnsureInstalled();
    auto shader = ComputeShader::Find(OverdrawAssets::ComputeShaderName);
    auto tex = std::make_shared<RenderTexture>(96, 64, 0, TextureFormat::RFloat);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) tex->SetPixel(x, y, Color{static_cast<float>(1 + x / 32 + 3 * (y / 32)), 0, 0, 0});
    auto out = std::make_shared<ComputeBuffer>(4, 4);
    int kernel = shader->FindKernel("CSMain");
    shader->SetTexture(kernel, "Overdraw", tex);
    shader->SetBuffer(kernel, "Output", out);
    shader->Dispatch(kernel, 3, 2, 1);
    EXPECT_EQ(out->words(), (std::vector<std::int32_t>{1024, 2048, 3072, 4096}));
    EXPECT_THROW(shader->Dispatch(kernel, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(shader->FindKernel("Other"), std::invalid_argument);
}

TEST(RasteriserTest, QuadsCoverEachPixelOnceAtAnyAngleAndSize) {
    // Each quad is two triangles over a shared diagonal, which both must cross alike.
    for (float angle : {0.0f, 17.0f, 30.0f, 45.0f, 71.0f}) {
        for (float size : {3.7f, 60.0f, 150.5f}) {
            SCOPED_TRACE(testing::Message() << angle << " " << size);
            float c = std::cos(angle * kDeg2Rad), s = std::sin(angle * kDeg2Rad);
            Vector2 q[4];
            Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i)
                q[i] = {320.3f + size * (corners[i].x * c - corners[i].y * s),
                        240.7f + size * (corners[i].x * s + corners[i].y * c)};
            RasterTriangle t1, t2;
            t1.p[0] = q[0], t1.p[1] = q[1], t1.p[2] = q[2];
            t2.p[0] = q[0], t2.p[1] = q[2], t2.p[2] = q[3];
            std::vector<float> counts(640 * 480, 0);
            Rasteriser::Count({t1, t2}, 640, 480, counts.data());
            float most = *std::max_element(counts.begin(), counts.end());
            EXPECT_EQ(most, 1);
            double area = 0;
            for (float v : counts) area += v;
            EXPECT_NEAR(area, 4.0 * size * size, 8.0 * size + 4);  // the border pixels at most
        }
    }
}

TEST(RasteriserTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // A fan of four triangles around a centre at a pixel corner and one at a pixel centre.
    for (Vector2 c : {Vector2{8, 8}, Vector2{8.5f, 8.5f}}) {
        std::vector<RasterTriangle> tris;
        Vector2 ring[] = {{1, 1}, {15, 1}, {15, 15}, {1, 15}};
        for (int i = 0; i < 4; ++i) {
            RasterTriangle t;
            t.p[0] = c;
            t.p[1] = ring[i];
            t.p[2] = ring[(i + 1) % 4];
            tris.push_back(t);
        }
        std::vector<float> counts(16 * 16, 0);
        Rasteriser::Count(tris, 16, 16, counts.data());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(counts[y * 16 + x], (x >= 1 && x < 15 && y >= 1 && y < 15) ? 1 : 0) << x << "," << y;
    }
}

}  // namespace

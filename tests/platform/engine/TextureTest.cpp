// Textures as CPU pixel buffers: formats, edges, reading from the active render texture, and
// region copies with their checks.
#include <gtest/gtest.h>

#include <limits>

#include "EngineTestSupport.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Texture.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Checks textures as plain arrays of pixels on the CPU: what a stored colour becomes in each
// format, what happens at and beyond the edges, and how regions move between textures. Writes
// outside a texture are dropped and single reads are clamped, but region copies refuse a region
// that does not fit. ReadPixels also depends on shared state, the active render texture, which has
// to be set first.
class TextureTest : public EngineFixture {};

TEST_F(TextureTest, EightBitFormatsRoundAndFloatFormatsKeepTheValue) {
    Texture2D bytes(4, 2);
    Texture2D floats(4, 2, TextureFormat::RGBAFloat);
    bytes.SetPixel(1, 1, {0.3f, 2.0f, -1, 0.5f});
    floats.SetPixel(1, 1, {0.3f, 2.0f, -1, 0.5f});
    // 0.3 * 255 is 76.5, which rounds up to 77. In the eight-bit format 2.0 is clamped to 1 and -1
    // to 0, while the float format keeps 2.0.
    EXPECT_EQ(bytes.GetPixel(1, 1).r, 77.0f / 255);
    EXPECT_EQ(bytes.GetPixel(1, 1).g, 1.0f);
    EXPECT_EQ(bytes.GetPixel(1, 1).b, 0.0f);
    EXPECT_EQ(floats.GetPixel(1, 1).r, 0.3f);
    EXPECT_EQ(floats.GetPixel(1, 1).g, 2.0f);
    EXPECT_EQ(bytes.GetPixel(0, 0), Color::clear());
    EXPECT_EQ(bytes.mipmapCount(), 3);  // 4x2, 2x1, 1x1
    EXPECT_EQ(Texture2D(4, 2, TextureFormat::RGBA32, false).mipmapCount(), 1);
}

TEST_F(TextureTest, PixelsOffTheTextureAreIgnoredAndReadsClampToTheEdge) {
    Texture2D t(3, 3);
    // One position just past each side, plus the largest int, for which adding 1 in a bounds check
    // would overflow.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {std::numeric_limits<int>::max(), 1}})
        t.SetPixel(x, y, Color::red());
    for (const Color& c : t.pixels()) EXPECT_EQ(c, Color::clear());
    t.SetPixel(2, 2, Color::red());
    // (10, 10) clamps to (2, 2), the one red pixel, and (-5, -5) to (0, 0).
    EXPECT_EQ(t.GetPixel(10, 10), Color::red());
    EXPECT_EQ(t.GetPixel(-5, -5), Color::clear());
}

TEST_F(TextureTest, SizesAndPixelCountsAreChecked) {
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
    EXPECT_THROW(Texture2D(16385, 1), std::invalid_argument);
    EXPECT_THROW(RenderTexture(-1, 4, 0), std::invalid_argument);
    Texture2D t(2, 2);
    // The count must be exactly width times height, here 4.
    EXPECT_THROW(t.SetPixels({Color::red()}), std::invalid_argument);
    t.SetPixels({Color::red(), Color::green(), Color::blue(), Color::white()});
    // Pixels are stored row by row, so index 1 is (1, 0) and index 2 is (0, 1).
    EXPECT_EQ(t.GetPixel(1, 0), Color::green());
    EXPECT_EQ(t.GetPixel(0, 1), Color::blue());
}

TEST_F(TextureTest, ReadPixelsCopiesFromTheActiveRenderTexture) {
    auto rt = std::make_shared<RenderTexture>(4, 4, 24);
    rt->SetPixel(1, 2, Color::red());
    Texture2D t(4, 4);
    // Nothing is active yet, so there is no source to read from.
    EXPECT_THROW(t.ReadPixels({0, 0, 4, 4}, 0, 0), std::logic_error);
    RenderTexture::SetActive(rt);
    // The rectangle is in the source: its corner (1, 2), the red pixel, lands at (0, 0).
    t.ReadPixels({1, 2, 2, 2}, 0, 0);
    EXPECT_EQ(t.GetPixel(0, 0), Color::red());
    // First the source is too small for a width of 5, then the target for 4 pixels starting at x
    // 1. NaN compares false with everything and 1e30 does not fit an int, so both have to be
    // caught before conversion.
    EXPECT_THROW(t.ReadPixels({0, 0, 5, 4}, 0, 0), std::out_of_range);
    EXPECT_THROW(t.ReadPixels({0, 0, 4, 4}, 1, 0), std::out_of_range);
    EXPECT_THROW(t.ReadPixels({std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}, 0, 0), std::out_of_range);
    EXPECT_THROW(t.ReadPixels({0, 0, 1e30f, 1}, 0, 0), std::out_of_range);
    t.Apply();
    EXPECT_EQ(t.applyCount(), 1);
}

TEST_F(TextureTest, CopyTextureMovesARegionAndRefusesBadOnes) {
    Texture2D src(4, 4), dst(3, 3);
    src.SetPixel(2, 3, Color::green());
    // The green pixel (2, 3) lies at offset (0, 1) in the region, so with target corner (1, 0) it
    // arrives at (1, 1).
    Graphics::CopyTexture(src, 0, 0, 2, 2, 2, 2, dst, 0, 0, 1, 0);
    EXPECT_EQ(dst.GetPixel(1, 1), Color::green());

    struct Case {
        int sx, sy, w, h, dx, dy;
    };
    // In turn: 3 + 2 passes the source width of 4, a negative source, 2 + 2 passes the target size
    // of 3, and a negative target.
    for (auto c : {Case{3, 0, 2, 1, 0, 0}, Case{-1, 0, 1, 1, 0, 0}, Case{0, 0, 2, 2, 2, 2}, Case{0, 0, 1, 1, -1, 0}})
        EXPECT_THROW(Graphics::CopyTexture(src, 0, 0, c.sx, c.sy, c.w, c.h, dst, 0, 0, c.dx, c.dy), std::out_of_range);
    EXPECT_THROW(Graphics::CopyTexture(src, 0, 0, 0, 0, -1, 1, dst, 0, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(Graphics::CopyTexture(src, 0, 1, 0, 0, 1, 1, dst, 0, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(Graphics::CopyTexture(src, 1, 0, 0, 0, 1, 1, dst, 0, 0, 0, 0), std::invalid_argument);
    Texture2D wide(2, 2, TextureFormat::RGBAFloat);
    // Formats must match; a copy does not convert.
    EXPECT_THROW(Graphics::CopyTexture(src, 0, 0, 0, 0, 1, 1, wide, 0, 0, 0, 0), std::invalid_argument);
    // Overlapping copies within one texture read the region as it was.
    Texture2D row(4, 1);
    row.SetPixels({Color::red(), Color::green(), Color::blue(), Color::white()});
    // Copying pixel by pixel from the left would spread red over the whole row. The result must be
    // red, red, green, blue.
    Graphics::CopyTexture(row, 0, 0, 0, 0, 3, 1, row, 0, 0, 1, 0);
    EXPECT_EQ(row.GetPixel(1, 0), Color::red());
    EXPECT_EQ(row.GetPixel(3, 0), Color::blue());
}

}  // namespace

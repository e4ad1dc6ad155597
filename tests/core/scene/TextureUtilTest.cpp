// Lines drawn into textures, render textures read back, regions cut out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "SceneFixture.h"
#include "core/scene/TextureUtil.h"

using namespace Engine;

namespace {

// Checks the texture helpers by collecting the red pixels of small textures and comparing them
// with sets written by hand or produced by a plain reference walk. The reference steps through the
// entire line and clips each pixel, so it shows what DrawLine must paint when a line starts or
// ends far outside. The remaining tests cover extreme coordinates, reading back a render texture,
// and the bounds of a cut.
class Textures : public SceneFixture {};

using Pixels = std::set<std::pair<int, int>>;

Pixels Painted(const Texture2D& t) {
    Pixels p;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.GetPixel(x, y) == Color::red()) p.insert({x, y});
    return p;
}

TEST_F(Textures, DrawLineStopsNextToItsEnd) {
    struct Case {
        Vector2 a, b;
        Pixels pixels;
    };
    // The end pixel is left out, so lines can be joined without painting it twice. When the ends
    // coincide or touch, the start is still painted.
    for (auto c : {Case{{0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
                   Case{{4.9f, 0}, {0, 0}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}},  // truncated, leftwards
                   Case{{1, 1}, {1, 1}, {{1, 1}}},                             // a = b
                   Case{{0, 0}, {1, 0}, {{0, 0}}},                             // a next to b
                   Case{{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},  // steep
                   Case{{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                   Case{{-2, 1}, {3, 1}, {{0, 1}, {1, 1}, {2, 1}}}}) {          // from off the left edge
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        Texture2D t(8, 8);
        EXPECT_EQ(&TextureUtil::DrawLine(t, c.a, c.b, Color::red()), &t);
        EXPECT_EQ(Painted(t), c.pixels);
        EXPECT_EQ(t.applyCount(), 0);  // the caller applies
    }
}

// The line as the steps describe it, walked pixel by pixel without skipping anything.
Pixels ReferenceLine(int ax, int ay, int bx, int by, int w, int h) {
    Pixels p;
    // Pixels outside are dropped but the walk goes on, because a line may enter the texture later.
    auto set = [&](long x, long y) {
        if (x >= 0 && y >= 0 && x < w && y < h) p.insert({static_cast<int>(x), static_cast<int>(y)});
    };
    long x = ax, y = ay, dx = bx - ax, dy = by - ay;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // Doubling makes both values even, so halving one for the starting error loses nothing and the
    // walk stays in whole numbers.
    long DX = 2 * std::labs(dx), DY = 2 * std::labs(dy);
    set(x, y);
    // Equal distances take the vertical branch; there both coordinates move on each step.
    if (DY < DX) {
        long e = DY - DX / 2;
        // For (0,0) to (5,2), DX = 10, DY = 4 and e runs -1, 3, -3, 1: y rises at x = 2 and x = 4,
        // and the walk stops at (4,2), one short of the end.
        while (std::labs(x - bx) > 1) {
            x += sx;
            // The sideways step is decided on the error before this step's correction; testing it
            // afterwards would shift the pixels.
            bool s = e >= 0;
            if (s) y += sy;
            set(x, y);
            if (s) e -= DX;
            e += DY;
        }
    } else {
        long e = DX - DY / 2;
        while (std::labs(y - by) > 1) {
            y += sy;
            bool s = e >= 0;
            if (s) x += sx;
            set(x, y);
            if (s) e -= DY;
            e += DX;
        }
    }
    return p;
}

TEST_F(Textures, DrawLineFromFarOffTheTextureSetsTheSamePixels) {
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> far(-400, 400), near(-3, 12);
    for (int i = 0; i < 2000; ++i) {
        int ax = far(rng), ay = far(rng), bx = near(rng), by = near(rng);
        // Every second line is reversed, so both a far start and a far end are covered.
        if (i % 2) std::swap(ax, bx), std::swap(ay, by);
        Texture2D t(9, 7);
        TextureUtil::DrawLine(t, Vector2(ax, ay), Vector2(bx, by), Color::red());
        ASSERT_EQ(Painted(t), ReferenceLine(ax, ay, bx, by, 9, 7)) << ax << "," << ay << " -> " << bx << "," << by;
    }
}

TEST_F(Textures, DrawLineWithHugeEndsStaysInsideAndEnds) {
    Texture2D t(4, 4);
    // This value is far beyond the range of int, and a walk pixel by pixel towards it would not
    // end in reasonable time.
    float big = std::numeric_limits<float>::max();
    TextureUtil::DrawLine(t, {0, 1}, {big, 1}, Color::red());
    EXPECT_EQ(Painted(t), (Pixels{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    Texture2D column(4, 4);
    TextureUtil::DrawLine(column, {2, -big}, {2, 3}, Color::red());
    EXPECT_EQ(Painted(column), (Pixels{{2, 0}, {2, 1}, {2, 2}}));
    Texture2D diagonal(4, 4);
    // The distance of about 2e9 fits a signed 32-bit integer, but its double doesn't.
    TextureUtil::DrawLine(diagonal, {-2e9f, -2e9f}, {3, 3}, Color::red());
    EXPECT_EQ(Painted(diagonal), (Pixels{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_THROW(TextureUtil::DrawLine(t, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}, Color::red()),
                 std::invalid_argument);
}

TEST_F(Textures, GetRTPixelsReadsTheWholeTargetAndRestoresTheActiveOne) {
    auto rt = std::make_shared<RenderTexture>(3, 2, 0);
    rt->SetPixel(2, 1, Color::red());
    auto previous = std::make_shared<RenderTexture>(1, 1, 0);
    // Another target is made active first, so that restoring it can be told from just clearing it.
    RenderTexture::SetActive(previous);
    auto t = TextureUtil::GetRTPixels(rt);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->GetPixel(2, 1), Color::red());
    EXPECT_EQ(t->applyCount(), 1);
    EXPECT_EQ(RenderTexture::active(), previous);
    EXPECT_THROW(TextureUtil::GetRTPixels(nullptr), std::invalid_argument);
}

TEST_F(Textures, CutOrCopyTextureMakesATextureOfTheTargetSize) {
    // The format is given explicitly so the check below can show that the cut takes it over from
    // the source.
    Texture2D source(8, 8, TextureFormat::ARGB32);
    source.SetPixel(5, 6, Color::red());
    auto cut = TextureUtil::CutOrCopyTexture(source, {4, 5, 3, 2}, {1, 0, 4, 3});
    EXPECT_EQ(cut->width(), 4);
    EXPECT_EQ(cut->height(), 3);
    EXPECT_EQ(cut->format(), TextureFormat::ARGB32);
    EXPECT_EQ(cut->mipmapCount(), 1);
    EXPECT_EQ(Painted(*cut), (Pixels{{2, 1}}));  // (5, 6) - (4, 5) + (1, 0)

    // 6 + 3 = 9 passes the source width of 8; in the next case 2 + 3 = 5 passes the target width
    // of 4.
    EXPECT_THROW(TextureUtil::CutOrCopyTexture(source, {6, 0, 3, 1}, {0, 0, 4, 4}), std::out_of_range);
    EXPECT_THROW(TextureUtil::CutOrCopyTexture(source, {0, 0, 3, 3}, {2, 2, 4, 4}), std::out_of_range);
    EXPECT_THROW(TextureUtil::CutOrCopyTexture(source, {0, 0, 1, 1}, {0, 0, 0, 4}), std::invalid_argument);
    // A width of 1e12 doesn't fit an int, so it is refused as an argument, like the zero width
    // above, before any region is compared.
    EXPECT_THROW(TextureUtil::CutOrCopyTexture(source, {0, 0, 1, 1}, {0, 0, 1e12f, 4}), std::invalid_argument);
}

}  // namespace

/*
 * Checks pixel editing on an in-memory copy of a texture, and the smoothing that walks over such a
 * copy, finds a notch and bridges it. Edits stay in the drawer's copy until Apply writes them to
 * the texture, while Refresh reloads the copy and drops them, so the assertions mostly read the
 * drawer. The smoother works through the drawer it is given. Expected pixels are worked out by
 * hand, so moving a wall, notch or start point means recomputing them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battlefield/digging/TerrainSmoother.h"
#include "battlefield/digging/Texture2DDrawer.h"

using Engine::Color32;
using Engine::Texture2D;
using Engine::Vector2;
using Engine::Vector2Int;
using Vantor::TerrainSmoother;
using Vantor::Texture2DDrawer;

namespace {

const Color32 kGround(255, 255, 255, 255);
const Color32 kAir(0, 0, 0, 0);
const Color32 kPaint(10, 200, 30, 255);

std::shared_ptr<Texture2D> MakeTexture(int w, int h, const std::function<bool(int, int)>& isGround) {
    auto tex = std::make_shared<Texture2D>(w, h, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = isGround(x, y) ? kGround : kAir;
    tex->SetPixels(px);
    return tex;
}

}  // namespace

TEST(Texture2DDrawerTest, AddressingCopiesAndApply) {
    auto tex = MakeTexture(8, 4, [](int, int y) { return y < 2; });
    Texture2DDrawer d(tex);
    EXPECT_EQ(d.Pixels().size(), 32u);
    EXPECT_EQ(d.GetColor(3, 1), kGround);
    EXPECT_EQ(d.GetColor(3, 2), kAir);
    // Only the flat index is checked: x = 8 on row 1 is (0, 2).
    EXPECT_TRUE(d.SetColor(8, 1, kPaint));
    EXPECT_EQ(d.GetColor(0, 2), kPaint);
    EXPECT_EQ(d.GetColor(Vector2(-0.5f, 2.9f)), kGround);  // floored to (-1, 2): the flat index of (7, 1)
    EXPECT_EQ(d.GetColor(Vector2(0.9f, 2.9f)), kPaint);
    // Outside the array: opaque black, nothing set.
    EXPECT_EQ(d.GetColor(0, 4), Color32(0, 0, 0, 255));
    EXPECT_EQ(d.GetColor(-1, 0), Color32(0, 0, 0, 255));
    // The snapshot shows that a refused write changes no other pixel either. (0, 4) is flat index
    // 4 * 8 + 0 = 32, one past the end, and (-1, 0) is index -1.
    auto copy = d.Pixels();
    EXPECT_FALSE(d.SetColor(0, 4, kPaint));
    EXPECT_FALSE(d.SetColor(Vector2Int(-1, 0), kPaint));
    EXPECT_EQ(d.Pixels(), copy);

    d.DrawPoint(Vector2(5.5f, 3.2f), Engine::Color(0, 0, 1, 1));
    EXPECT_EQ(d.GetColor(5, 3), Color32(0, 0, 255, 255));
    EXPECT_EQ(tex->GetPixel(5, 3), Engine::Color::clear());  // not written back yet
    d.Apply();
    EXPECT_EQ(tex->applyCount(), 1);
    EXPECT_EQ(tex->GetPixel(5, 3), Engine::Color::blue());

    d.DrawAll(kPaint);
    EXPECT_EQ(d.GetColor(7, 3), kPaint);
    d.Refresh();
    EXPECT_EQ(d.GetColor(7, 3), kAir);
}

TEST(Texture2DDrawerTest, DrawLine) {
    auto tex = MakeTexture(10, 10, [](int, int) { return false; });
    Texture2DDrawer d(tex);
    using P = std::vector<Vector2Int>;
    struct Case {
        Vector2Int a, b;
        P pixels;
    };
    std::vector<Case> cases = {
        // Halves round to even: 0.5 -> 0, 1.5 -> 2.
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 2}, {2, 1}, {1, 0}, {0, 0}}},
        // Equal differences step along y.
        {{0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        {{1, 5}, {2, 1}, {{1, 5}, {1, 4}, {1, 3}, {2, 2}, {2, 1}}},  // 0.5 -> 0
        {{3, 3}, {3, 3}, {{3, 3}}},
    };
    // The order of the list counts too: it runs from a to b. The offset from the start is rounded,
    // not the coordinate: at y = 3 the line from (1, 5) to (2, 1) has moved 0.5 in x, which rounds
    // to 0 and gives x = 1, while rounding 1.5 itself would give 2.
    for (const auto& c : cases) {
        auto got = d.DrawLine(c.a, c.b, kPaint);
        EXPECT_EQ(got, c.pixels) << c.a << " -> " << c.b;
        for (auto p : got) EXPECT_EQ(d.GetColor(p), kPaint);
    }
}

TEST(Texture2DDrawerTest, FillingArea) {
    // A 10-pixel pocket (5 x 2) of air walled by ground, inside a 40 x 40 air field.
    auto tex = MakeTexture(40, 40, [](int x, int y) {
        bool wall = x >= 9 && x <= 15 && y >= 9 && y <= 12;
        bool pocket = x >= 10 && x <= 14 && y >= 10 && y <= 11;
        return wall && !pocket;
    });
    Texture2DDrawer d(tex);
    auto before = d.Pixels();

    auto pocket = d.FillingArea({12, 10}, kPaint, kAir);
    std::vector<int> sorted = pocket;
    std::sort(sorted.begin(), sorted.end());
    // std::unique removes only neighbouring duplicates, hence the sort before it; the distinct
    // count is then the pocket's area, 5 * 2 = 10.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(sorted.size(), 10u);
    EXPECT_GE(pocket.size(), 10u);  // an index pushed twice is listed twice
    for (int i : pocket) EXPECT_EQ(d.Pixels()[static_cast<size_t>(i)], kPaint);
    EXPECT_EQ(d.GetColor(9, 10), kGround);

    d.Refresh();
    struct Case {
        Vector2Int seed;
        std::optional<Color32> check;
        const char* what;
    };
    for (const Case& c : {Case{{0, 0}, std::nullopt, "the open field needs 500 pops or more"},
                          Case{{0, 40}, std::nullopt, "seed outside"},
                          Case{{-1, 0}, std::nullopt, "seed outside"},
                          Case{{12, 10}, kGround, "check colour differs"}}) {
        // A refused fill must leave no trace. The open field holds 1600 - 7 * 4 = 1572 connected
        // air pixels, far beyond the limit, so any paint laid down before giving up would show in
        // the comparison. (0, 40) is index 1600, just past the end.
        EXPECT_TRUE(d.FillingArea(c.seed, kPaint, c.check).empty()) << c.what;
        EXPECT_EQ(d.Pixels(), before) << c.what;
    }
}

TEST(Texture2DDrawerTest, DrawTriangleOutlinesAndFills) {
    auto tex = MakeTexture(20, 20, [](int, int) { return false; });
    Texture2DDrawer d(tex);
    d.DrawTriangle({2, 2}, {12, 2}, {2, 12}, kPaint);
    EXPECT_EQ(d.GetColor(5, 5), kPaint);    // inside, from the centroid (5, 5)
    EXPECT_EQ(d.GetColor(7, 7), kPaint);    // on the hypotenuse
    EXPECT_EQ(d.GetColor(10, 10), kAir);    // outside
    EXPECT_EQ(d.GetColor(1, 5), kAir);
}

TEST(TerrainSmootherTest, SmoothCutTriangleOrdersTheDotsFromLeftToRight) {
    std::vector<Vector2Int> dots;
    // With the tip at (0, 9), each dot sits 0.7 of the way from the tip to an edge: (-6.3, 2.7)
    // and (6.3, 2.7). Rounding goes down, not toward zero, so they become (-7, 2) and (6, 2).
    TerrainSmoother::SmoothCutTriangle({0, 9}, {-9, 0}, {9, 0}, 1, 0.7f, dots);
    EXPECT_EQ(dots, (std::vector<Vector2Int>{{-7, 2}, {6, 2}}));
    dots.clear();
    TerrainSmoother::SmoothCutTriangle({0, 9}, {-9, 0}, {9, 0}, 2, 0.7f, dots);
    EXPECT_EQ(dots, (std::vector<Vector2Int>{{-8, 1}, {-3, 2}, {1, 2}, {7, 1}}));
    dots.clear();
    // The number of dots doubles with each degree, so the degree is capped; without a cap, a
    // request for a million could not finish.
    TerrainSmoother::SmoothCutTriangle({0, 9}, {-9, 0}, {9, 0}, 1000000, 0.7f, dots);
    EXPECT_EQ(dots.size(), size_t{1} << TerrainSmoother::kMaxSmoothDegree);
}

namespace {
// Ground 40 x 40 with an air pocket (the notch) at x 10-13, rows 15-19, below an air sky from
// row 30; the walk runs along row 18.
std::shared_ptr<Texture2D> NotchTexture(int notchRight = 13) {
    return MakeTexture(40, 40, [=](int x, int y) {
        bool notch = x >= 10 && x <= notchRight && y >= 15 && y <= 19;
        return y < 30 && !notch;
    });
}
}  // namespace

TEST(TerrainSmootherTest, StraightCutFillsThePocketAboveTheLine) {
    auto drawer = std::make_shared<Texture2DDrawer>(NotchTexture());
    TerrainSmoother s(drawer);
    std::vector<Vector2Int> dots{{99, 99}};
    Vector2Int seed(7, 7);
    // Degree 0 draws one straight line from (5, 18) to (19, 18). It closes the pocket from below,
    // and ground closes it at row 20 and columns 9 and 14, so the fill cannot leak. The returned
    // list holds the filled pixels, not the 15 of the line.
    auto filled = s.Smooth({0, 18}, 30, 6, 10, 0, kAir, kPaint, {1, 0}, {0, -1}, dots, seed);
    EXPECT_TRUE(dots.empty());
    EXPECT_EQ(seed, Vector2Int(10, 19));
    EXPECT_EQ(filled.size(), 4u);  // row 19 of the pocket
    for (int x = 5; x <= 19; ++x) EXPECT_EQ(drawer->GetColor(x, 18), kPaint) << x;  // the cut line
    for (int x = 10; x <= 13; ++x) {
        EXPECT_EQ(drawer->GetColor(x, 19), kPaint);
        EXPECT_EQ(drawer->GetColor(x, 17), kAir);  // below the line, untouched
    }
    auto tex = drawer->texture();
    s.Apply();
    EXPECT_EQ(tex->applyCount(), 1);
}

TEST(TerrainSmootherTest, SmoothedCutRunsThroughTheCutCorners) {
    auto drawer = std::make_shared<Texture2DDrawer>(NotchTexture());
    TerrainSmoother s(drawer);
    std::vector<Vector2Int> dots;
    Vector2Int seed(4, 4);
    auto filled = s.Smooth({0, 18}, 30, 6, 10, 1, kAir, kPaint, {1, 0}, {0, -1}, dots, seed);
    // Edges (5, 18) and (19, 18), tip (12, 14): the corners cut 0.7 of the way to each edge.
    EXPECT_EQ(dots, (std::vector<Vector2Int>{{5, 18}, {7, 16}, {16, 16}, {19, 18}}));
    // From the tip (12, 14), the left corner is (12 - 0.7 * 7, 14 + 0.7 * 4) = (7.1, 16.8),
    // rounded down to (7, 16); the right one is (16.9, 16.8), so (16, 16). The stretch between
    // them crosses the pocket at row 16.
    for (int x = 7; x <= 16; ++x) EXPECT_EQ(drawer->GetColor(x, 16), kPaint) << x;
    EXPECT_EQ(drawer->GetColor(11, 15), kAir);
    // The fill is sought above the dots only, and no dot lies under the pocket.
    EXPECT_TRUE(filled.empty());
    EXPECT_EQ(seed, Vector2Int(0, 0));
    EXPECT_EQ(drawer->GetColor(11, 17), kAir);
}

TEST(TerrainSmootherTest, NoEdgesOrNoTipGivesNothing) {
    struct Case {
        int notchRight, foresee, maxWidth, maxHeight;
        const char* what;
    };
    for (const Case& c : {Case{13, 8, 6, 10, "the walk ends before the notch"},
                          Case{25, 40, 6, 10, "the notch is wider than maxWidth"},
                          Case{13, 30, 6, 3, "the tip is out of reach"}}) {
        // Each case fails one condition of the walk. A foresee of 8 stops short of column 10;
        // columns 10 to 25 make a notch 16 wide where 6 is allowed; and 3 steps down from row 18
        // reach only row 15, still air, while the tip is the ground at row 14.
        auto drawer = std::make_shared<Texture2DDrawer>(NotchTexture(c.notchRight));
        auto before = drawer->Pixels();
        TerrainSmoother s(drawer);
        std::vector<Vector2Int> dots;
        Vector2Int seed(3, 3);
        EXPECT_TRUE(s.Smooth({0, 18}, c.foresee, c.maxWidth, c.maxHeight, 0, kAir, kPaint, {1, 0}, {0, -1}, dots,
                             seed)
                        .empty())
            << c.what;
        EXPECT_EQ(seed, Vector2Int(0, 0)) << c.what;
        EXPECT_EQ(drawer->Pixels(), before) << c.what;
    }
}

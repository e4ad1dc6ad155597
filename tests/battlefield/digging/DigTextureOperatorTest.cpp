#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "battlefield/digging/DigTextureOperator.h"
#include "battlefield/geometry/Triangle.h"
#include "platform/engine/PlatformLog.h"

using Engine::Color;
using Engine::Texture2D;
using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Vector3;
using Vantor::DigTextureOperator;
using Vantor::Algorithm::Circle;
using Vantor::Algorithm::Triangle;

namespace {

const Color kGround = Color::white();
const Color kAir = Color::black();  // the hole colour

// Ground wherever `isGround(x, y)`, hole-coloured air elsewhere.
std::shared_ptr<Texture2D> MakeTexture(int w, int h, const std::function<bool(int, int)>& isGround) {
    auto tex = std::make_shared<Texture2D>(w, h, Engine::TextureFormat::RGBA32, false);
    std::vector<Color> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = isGround(x, y) ? kGround : kAir;
    tex->SetPixels(px);
    return tex;
}

std::shared_ptr<Texture2D> FlatGround(int surfaceY = 100) {
    return MakeTexture(200, 200, [=](int, int y) { return y < surfaceY; });
}

size_t CountLogs(const Engine::LogCapture& log, const std::string& prefix) {
    size_t n = 0;
    for (const auto& r : log.records())
        if (r.message.rfind(prefix, 0) == 0) ++n;
    return n;
}

bool Within(int x, int y, Vector2 c, float r) {
    float dx = static_cast<float>(x) - c.x, dy = static_cast<float>(y) - c.y;
    return dx * dx + dy * dy <= r * r;
}

// Ground pixels of `before` that are empty in `after`, outside the circle, split by side.
struct Emptied {
    int left = 0, right = 0;
};
Emptied EmptiedOutside(const std::vector<Color>& before, const Texture2D& after, Vector2 c, float r) {
    Emptied e;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (Within(x, y, c, r)) continue;
            bool wasGround = before[static_cast<size_t>(y) * after.width() + x] == kGround;
            if (wasGround && after.GetPixel(x, y) == kAir) (static_cast<float>(x) < c.x ? e.left : e.right)++;
        }
    return e;
}

}  // namespace

TEST(DigTextureOperatorTest, EmptinessAndShapeTests) {
    DigTextureOperator op(FlatGround(), kAir);
    EXPECT_TRUE(op.IsEmpty(Color(1, 1, 1, 0.49f)));
    EXPECT_FALSE(op.IsEmpty(Color(1, 1, 1, 0.5f)));
    EXPECT_TRUE(op.IsEmpty(kAir));
    EXPECT_FALSE(op.IsEmpty(kGround));
    EXPECT_TRUE(op.IsEmpty(*op.texture(), 10, 150));
    EXPECT_FALSE(op.IsEmpty(*op.texture(), 10.9f, 99.9f));  // truncated to (10, 99)
    EXPECT_TRUE(op.IsEmpty(*op.texture(), 10.9f, 100.1f));

    Circle c(0, 0, 5);
    EXPECT_TRUE(DigTextureOperator::PointInCircle(3, 3.99f, c));
    EXPECT_FALSE(DigTextureOperator::PointInCircle(3, 4, c));  // on the circle: not strictly inside

    Vector3 A(0, 0), B(4, 0), C(0, 4);
    struct Case {
        Vector3 p;
        bool inside;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& k : {Case{{1, 1}, true}, Case{{0, 0}, true}, Case{{4, 0}, true}, Case{{2, 2}, true},
                          Case{{2.1f, 2}, false}, Case{{-0.1f, 1}, false}, Case{{nan, 1}, false}}) {
        EXPECT_EQ(DigTextureOperator::PointinTriangle(A, B, C, k.p), k.inside) << k.p;
        EXPECT_EQ(DigTextureOperator::PointinTriangle(k.p, Triangle({0, 0}, {4, 0}, {0, 4})), k.inside) << k.p;
    }
    EXPECT_FALSE(DigTextureOperator::PointinTriangle(A, B, Vector3(nan, 0), Vector3(1, 1)));
}

TEST(DigTextureOperatorTest, AnOpaqueHoleColourThatEightBitsCannotHoldStillCountsAsEmpty) {
    Color hole(0.3f, 0.3f, 0.3f, 1);
    auto tex = MakeTexture(50, 50, [](int, int) { return true; });
    DigTextureOperator op(tex, hole);
    op.holeRadius = 5;
    op.Dig(25, 25);
    EXPECT_NE(tex->GetPixel(25, 25), hole);  // stored rounded to 77/255
    EXPECT_TRUE(op.IsEmpty(*tex, 25, 25));
    EXPECT_FALSE(op.IsEmpty(*tex, 0, 0));
}

TEST(DigTextureOperatorTest, RimStartPointAndGroundPoint) {
    auto tex = FlatGround();
    DigTextureOperator op(tex, kAir);
    Circle hole(100, 100, 30);
    EXPECT_EQ(op.FindGroundStartPoint(*tex, hole, 1), Vector2Int(130, 100));
    EXPECT_EQ(op.FindGroundStartPoint(*tex, hole, -1), Vector2Int(70, 100));
    // Deep in the ground the rim never leaves it.
    EXPECT_FALSE(op.FindGroundStartPoint(*tex, Circle(100, 50, 30), 1).has_value());

    // Climb to six empty pixels (rows 100-105), then down to six ground pixels (99-94).
    auto p = op.FindGroundPoint(*tex, {50, 95});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, Vector2(50, 99));
    // All air below and above: no ground within reach.
    auto airOnly = MakeTexture(50, 300, [](int, int) { return false; });
    EXPECT_FALSE(op.FindGroundPoint(*airOnly, {10, 150}).has_value());
}

TEST(DigTextureOperatorTest, GroundLineFromPoint) {
    auto tex = FlatGround();
    DigTextureOperator op(tex, kAir);
    Engine::LogCapture log;
    // Ten columns 5 apart to the right of the point: the surface row 99.
    auto line = op.FindGroundLineFromPoint(*tex, {130, 101}, 1, 50);
    ASSERT_TRUE(line.has_value());
    EXPECT_FALSE(line->IsVertical());
    EXPECT_NEAR(line->Slope(), -2.0f / 25.0f, 1e-5f);  // the median column is k = 5
    EXPECT_TRUE(log.Contains("startPoint-- (130, 101)"));

    // A smoothing radius below 10 samples the same column ten times: vertical through the point.
    auto vertical = op.FindGroundLineFromPoint(*tex, {130, 101}, 1, 9.5f);
    ASSERT_TRUE(vertical.has_value());
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_FLOAT_EQ(vertical->SamplePoint().x, 130);

    std::optional<Vantor::Algorithm::Line> rl, ll;
    std::optional<Vector2> rs, ls;
    op.FindGroundLineBefore(*tex, Circle(100, 100, 30), 15, rl, rs, ll, ls);
    ASSERT_TRUE(rl && rs && ll && ls);
    EXPECT_EQ(*rs, Vector2(130, 101));
    EXPECT_EQ(*ls, Vector2(70, 101));
    op.FindGroundLineBefore(*tex, Circle(100, 40, 30), 15, rl, rs, ll, ls);
    EXPECT_FALSE(rl || rs || ll || ls);
}

TEST(DigTextureOperatorTest, FirstDigOnFlatGroundRoundsBothLips) {
    auto tex = FlatGround();
    auto before = tex->pixels();
    DigTextureOperator op(tex, kAir);
    op.holeRadius = 30;
    Engine::LogCapture log;
    op.Dig(100, 100);

    EXPECT_TRUE(log.Contains("dig---- 100 / 100"));
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 2u);  // the two lips, no hole-hole fillet
    EXPECT_EQ(tex->applyCount(), 1);
    ASSERT_EQ(op.holes().size(), 1u);
    EXPECT_EQ(op.holes()[0].radius, 30.0f);

    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (Within(x, y, {100, 100}, 30)) {
                ASSERT_EQ(tex->GetPixel(x, y), kAir) << x << "," << y;
            }

    // Ground at the lips is cut away, just beside the rim near the surface, on both sides.
    Emptied e = EmptiedOutside(before, *tex, {100, 100}, 30);
    EXPECT_GT(e.left, 10);
    EXPECT_GT(e.right, 10);
    EXPECT_NEAR(e.left, e.right, 0.2 * e.right);
    EXPECT_EQ(tex->GetPixel(131, 99), kAir);
    EXPECT_EQ(tex->GetPixel(68, 99), kAir);
    // Far from the lips, and deep below, nothing changed.
    EXPECT_EQ(tex->GetPixel(180, 99), kGround);
    EXPECT_EQ(tex->GetPixel(131, 70), kGround);
    EXPECT_EQ(tex->GetPixel(100, 60), kGround);
}

TEST(DigTextureOperatorTest, DigDeepInGroundPaintsOnlyTheHole) {
    auto tex = FlatGround(190);
    auto before = tex->pixels();
    DigTextureOperator op(tex, kAir);
    op.holeRadius = 20;
    Engine::LogCapture log;
    op.Dig(100, 60);
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 0u);
    Emptied e = EmptiedOutside(before, *tex, {100, 60}, 20);
    EXPECT_EQ(e.left + e.right, 0);
}

TEST(DigTextureOperatorTest, OverlappingHolesGetCuspFilletsAndTheCoveredLipIsSkipped) {
    auto tex = FlatGround(190);
    DigTextureOperator op(tex, kAir);
    op.holeRadius = 20;
    op.Dig(80, 60);
    auto before = tex->pixels();
    Engine::LogCapture log;
    op.Dig(110, 60);

    // Two fillet circles (above and below the line of centres); the new rim leaves the ground
    // inside the first hole, at a point covered by the lower fillet's triangle: no lip fillet.
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 2u);
    EXPECT_EQ(op.holes().size(), 2u);
    // The cusps at the crossings (95, 60 +- 13.2) are rounded away, above and below.
    int above = 0, below = 0;
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x) {
            if (Within(x, y, {80, 60}, 20) || Within(x, y, {110, 60}, 20)) continue;
            if (before[static_cast<size_t>(y) * tex->width() + x] == kGround && tex->GetPixel(x, y) == kAir) {
                EXPECT_NEAR(x, 95, 8);
                (y > 60 ? above : below)++;
            }
        }
    EXPECT_GT(above, 5);
    EXPECT_GT(below, 5);
    EXPECT_NEAR(above, below, 3);
    EXPECT_EQ(tex->GetPixel(95, 74), kAir);
    EXPECT_EQ(tex->GetPixel(95, 46), kAir);

    op.Reset();
    EXPECT_TRUE(op.holes().empty());
}

TEST(DigTextureOperatorTest, SecondDigAtTheSameCentrePaintsNoFilletForThePair) {
    auto a = FlatGround(120);
    DigTextureOperator remembered(a, kAir);
    remembered.holeRadius = 25;
    remembered.Dig(100, 60);
    auto b = std::make_shared<Texture2D>(200, 200, Engine::TextureFormat::RGBA32, false);
    b->SetPixels(a->pixels());

    DigTextureOperator fresh(b, kAir);  // knows no earlier hole
    fresh.holeRadius = 25;
    remembered.Dig(100, 60);
    fresh.Dig(100, 60);
    EXPECT_EQ(remembered.holes().size(), 2u);
    EXPECT_EQ(a->pixels(), b->pixels());
}

TEST(DigTextureOperatorTest, DebugModePaintsWholeLipCirclesAndNoCuspFillets) {
    auto tex = FlatGround();
    auto before = tex->pixels();
    DigTextureOperator op(tex, kAir);
    op.holeRadius = 30;
    op.isDebug = true;
    Engine::LogCapture log;
    op.Dig(100, 100);
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 0u);
    // Each lip circle (radius 15) lies in the ground below the surface, beside the hole.
    Emptied e = EmptiedOutside(before, *tex, {100, 100}, 30);
    const float area = 3.14159f * 15 * 15;
    EXPECT_NEAR(e.left, area, 0.15 * area);
    EXPECT_NEAR(e.right, area, 0.15 * area);

    log.Clear();
    op.Dig(130, 80);
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 0u);
}

TEST(DigTextureOperatorTest, DrawSmoothWithANaNTriangleOrAFarBoxPaintsNothing) {
    auto tex = FlatGround();
    auto before = tex->pixels();
    DigTextureOperator op(tex, kAir);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Engine::LogCapture log;
    op.DrawSmooth(*tex, Circle(nan, nan, 10), Triangle({nan, nan}, {1, 1}, {2, 0}), kAir, true);
    op.DrawSmooth(*tex, Circle(0, 0, 1), Triangle({1e30f, 1e30f}, {2e30f, 1e30f}, {1e30f, 2e30f}), kAir, true);
    op.DrawSmooth(*tex, Circle(0, 0, 1), Triangle({-1e30f, 5}, {-2e30f, 5}, {-1e30f, 9}), kAir, false);
    EXPECT_EQ(CountLogs(log, "taiangle----- "), 3u);
    EXPECT_EQ(tex->pixels(), before);
}

TEST(DigTextureOperatorTest, DrawSmoothFixUpsideClearsTheGroundAboveUpToTheFirstEmptyPixel) {
    // Ground below 100 with a floating block at rows 150-299 in columns 10-19.
    auto tex = MakeTexture(40, 400, [](int x, int y) { return y < 100 || (x >= 10 && x < 20 && y >= 150); });
    DigTextureOperator op(tex, kAir);
    // A small triangle at the bottom of column 12, fillet circle far away.
    op.DrawSmooth(*tex, Circle(-100, -100, 1), Triangle({12, 140}, {12.5f, 140}, {12, 141}), kAir, true);
    EXPECT_EQ(tex->GetPixel(12, 140), kAir);
    // Rows 141 upward: empty already at 141 -> nothing more painted in the gap...
    EXPECT_EQ(tex->GetPixel(12, 150), kGround);

    // ...while a triangle in the block clears at most 102 pixels above its top.
    op.DrawSmooth(*tex, Circle(-100, -100, 1), Triangle({15, 160}, {15.5f, 160}, {15, 160.5f}), kAir, true);
    EXPECT_EQ(tex->GetPixel(15, 160), kAir);
    EXPECT_EQ(tex->GetPixel(15, 262), kAir);
    EXPECT_EQ(tex->GetPixel(15, 263), kGround);
    EXPECT_EQ(tex->GetPixel(16, 161), kGround);
}

TEST(DigTextureOperatorTest, PaintingOperations) {
    auto tex = MakeTexture(30, 30, [](int, int) { return true; });
    DigTextureOperator::DrawCircle(*tex, Circle(10, 10, 3), kAir);
    EXPECT_EQ(tex->GetPixel(13, 10), kAir);  // edge included
    EXPECT_EQ(tex->GetPixel(13, 11), kGround);
    DigTextureOperator::DrawPoint(*tex, {20.7f, 20.2f}, kAir);
    EXPECT_EQ(tex->GetPixel(15, 15), kAir);
    EXPECT_EQ(tex->GetPixel(25, 25), kAir);
    EXPECT_EQ(tex->GetPixel(26, 25), kGround);
    EXPECT_EQ(tex->GetPixel(14, 15), kGround);
    DigTextureOperator::DrawTriangle(*tex, Vector3(0, 20), Vector3(4, 20), Vector3(0, 24), kAir);
    EXPECT_EQ(tex->GetPixel(2, 22), kAir);
    EXPECT_EQ(tex->GetPixel(3, 22), kGround);
    EXPECT_EQ(tex->applyCount(), 0);

    DigTextureOperator op(tex, kAir);
    auto h = op.FindHorizontalLineFromPoint(*tex, {3, 7.5f}, 1);
    EXPECT_FLOAT_EQ(h.CalY(100), 7.5f);
}

TEST(DigTextureOperatorTest, UncalledGroundHelpers) {
    auto tex = FlatGround();
    DigTextureOperator op(tex, kAir);
    EXPECT_TRUE(op.CheckOnGround(*tex, {20, 100}, 3));
    EXPECT_FALSE(op.CheckOnGround(*tex, {20, 98}, 3));  // row 98 is ground

    // The right half of a hole at the surface follows the lower arc up to the surface.
    auto before = tex->pixels();
    op.FindGroundLineAfter(*tex, Circle(100, 110, 20));
    int marked = 0;
    for (size_t i = 0; i < before.size(); ++i) marked += before[i] != tex->pixels()[i];
    EXPECT_GT(marked, 0);
    EXPECT_LE(marked, 121);
}

TEST(DigTextureOperatorTest, NullTextureIsRefused) {
    EXPECT_THROW(DigTextureOperator(nullptr, kAir), std::invalid_argument);
}

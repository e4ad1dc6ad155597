/*
 * Exercises polygon intersection on a scaled integer grid, first from C++ and then through the Lua
 * bindings. Float points are multiplied by a shared scale and truncated to integers, the library
 * clips the integer paths, and the result is scaled back to floats. Most checks compare areas,
 * since the start point and orientation of a result path are not fixed. The scale is global state,
 * so the fixture puts it back to 1000 after a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "battlefield/clipping/ClipperHelper.h"
#include "battlefield/clipping/ClippingBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

using Engine::Vector2;
using Points = ClipperHelper::Points;

namespace {

// The corners run counter-clockwise with y up and start at the minimum corner, so index 0 of a
// converted square is (x0, y0).
Points Square(float x0, float y0, float size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// Signed area sum of the result paths (holes come back with the opposite orientation).
double Area(const ClipperHelper::PathList& paths) {
    double a = 0;
    for (const auto& p : paths)
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& u = p[i];
            const auto& v = p[(i + 1) % p.size()];
            // Each edge adds half a cross product. For Square(0, 0, 2) the four edges give 0, 2, 2
            // and 0, so the area is 4. The wrap-around index closes the path, and an empty path
            // never reaches the modulo.
            a += (static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y) / 2;
        }
    return a;
}

class ClipperHelperTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so a scale of 10 or 0 cannot leak into the
    // next test.
    void TearDown() override { ClipperHelper::multiplier.store(1000.0f); }
};

TEST_F(ClipperHelperTest, DisjointAndEqualSquares) {
    EXPECT_TRUE(ClipperHelper::clip(Square(0, 0, 1), Square(5, 5, 1)).empty());

    auto same = ClipperHelper::clip(Square(0, 0, 2), Square(0, 0, 2));
    ASSERT_EQ(same.size(), 1u);
    ASSERT_EQ(same[0].size(), 4u);
    EXPECT_NEAR(std::fabs(Area(same)), 4.0, 1e-6);
    for (const auto& p : same[0]) {
        // Exact comparison is deliberate: corners on whole units must survive the trip to integers
        // and back without drift.
        EXPECT_TRUE(p.x == 0.0f || p.x == 2.0f);
        EXPECT_TRUE(p.y == 0.0f || p.y == 2.0f);
    }
}

// Both subject paths are wound the same way, so only the even-odd rule turns the second into a
// hole; a non-zero rule would fill it and give 16 instead of 15.
TEST_F(ClipperHelperTest, ConcaveSubjectWithAHoleUnderEvenOdd) {
    // A U shape (concave) with a square hole in its base, as two paths of one subject.
    ClipperHelper::PathList subject = {
        {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}},
        {{2.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 1.5f}, {2.5f, 1.5f}},
    };
    // A crater box across the whole base and the lower arms.
    ClipperHelper::PathList crater = {{{-1, -1}, {7, -1}, {7, 3}, {-1, 3}}};
    auto cut = ClipperHelper::clip(subject, crater);
    // The base (6 x 2) and the arm stumps (2 x 1 each), minus the 1 x 1 hole.
    EXPECT_NEAR(std::fabs(Area(cut)), 12.0 + 4.0 - 1.0, 1e-5);

    // The hole alone is outside the subject.
    EXPECT_TRUE(ClipperHelper::clip(subject, ClipperHelper::PathList{Square(2.6f, 0.6f, 0.8f)}).empty());
    // Cutting between the arms meets nothing either.
    EXPECT_TRUE(ClipperHelper::clip(subject, ClipperHelper::PathList{Square(2.2f, 3, 1.5f)}).empty());
}

TEST_F(ClipperHelperTest, TriangleArgument) {
    Delaunay::Triangle t{{{{0, 0}, {4, 0}, {0, 4}}}};
    auto paths = ClipperHelper::createPolygons(t);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 3u);
    EXPECT_EQ(paths[0][1], ClipperLib::IntPoint(4000, 0));
    EXPECT_EQ(paths[0][2], ClipperLib::IntPoint(0, 4000));
    // The square's far corner (2, 2) lies exactly on the slanted edge x + y = 4, so the whole
    // square is inside the triangle and its full area of 4 remains.
    auto cut = ClipperHelper::clip(Square(0, 0, 2), t);
    EXPECT_NEAR(std::fabs(Area(cut)), 4.0, 1e-6);
}

TEST_F(ClipperHelperTest, ScalingTruncatesInSinglePrecisionAndComesBack) {
    auto paths = ClipperHelper::createPolygons(Points{{0.0019f, -0.0019f}});
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 1u);
    // 0.0019 times 1000 is 1.9 and becomes 1, while -1.9 becomes -1. Rounding would give 2 and -2,
    // and flooring would give -2 for y.
    EXPECT_EQ(paths[0][0].X, 1);
    EXPECT_EQ(paths[0][0].Y, -1);

    // A square at that corner comes back through the scale with the truncated corner.
    auto cut = ClipperHelper::clip(Points{{0.0019f, -0.0019f}, {1, -0.0019f}, {1, 1}, {0.0019f, 1}}, Square(0, -1, 2));
    ASSERT_EQ(cut.size(), 1u);
    bool found = false;
    // The result may start at any corner, so all of them are searched.
    for (const auto& p : cut[0]) found |= p.x == 0.001f && p.y == -0.001f;
    EXPECT_TRUE(found);

    // Path lists keep one path per list, in order.
    auto many = ClipperHelper::createPolygons(ClipperHelper::PathList{Square(0, 0, 1), {}, Square(1, 1, 1)});
    // The empty path in the middle keeps its slot, so result indices still match input indices.
    ASSERT_EQ(many.size(), 3u);
    EXPECT_TRUE(many[1].empty());
    EXPECT_EQ(many[2][0], ClipperLib::IntPoint(1000, 1000));
}

TEST_F(ClipperHelperTest, MultiplierIsReadOnceAndMayChange) {
    ClipperHelper::multiplier.store(10.0f);
    auto paths = ClipperHelper::createPolygons(Points{{0.19f, 1.0f}});
    EXPECT_EQ(paths[0][0], ClipperLib::IntPoint(1, 10));
    // At scale 10 the overlap from 0.5 to 1 is 5 x 5 grid units, or 25 / 100 = 0.25 after scaling
    // back.
    auto cut = ClipperHelper::clip(Square(0, 0, 1), Square(0.5f, 0.5f, 1));
    EXPECT_NEAR(std::fabs(Area(cut)), 0.25, 1e-6);
    // Zero degenerates every shape: no overlap (the library's "nothing to execute" is no error).
    ClipperHelper::multiplier.store(0.0f);
    EXPECT_TRUE(ClipperHelper::clip(Square(0, 0, 1), Square(0, 0, 1)).empty());
    // The normal scale returns first, so the empty results below come from the empty inputs and
    // not from the zero scale.
    ClipperHelper::multiplier.store(1000.0f);
    EXPECT_TRUE(ClipperHelper::clip(ClipperHelper::PathList{}, ClipperHelper::PathList{}).empty());
    EXPECT_TRUE(ClipperHelper::clip(Points{}, Square(0, 0, 1)).empty());
}

TEST_F(ClipperHelperTest, BadCoordinatesAndLibraryFailuresAreErrors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers both axes and both signs of infinity. The last value is finite, but 1e16 times 1000
    // is 1e19, above the 64-bit maximum of about 9.2e18.
    for (Vector2 bad : {Vector2{nan, 0}, Vector2{0, nan}, Vector2{inf, 0}, Vector2{0, -inf}, Vector2{1e16f, 0}}) {
        Points subject = {{0, 0}, {1, 0}, bad};
        EXPECT_THROW(ClipperHelper::createPolygons(subject), std::invalid_argument);
        EXPECT_THROW(ClipperHelper::clip(subject, Square(0, 0, 1)), std::invalid_argument);
        EXPECT_THROW(ClipperHelper::clip(Square(0, 0, 1), subject), std::invalid_argument);
    }
    // Representable as a 64-bit integer, but beyond the library's range: its exception is an error.
    Points huge = {{0, 0}, {5e15f, 0}, {0, 1}};
    // 5e15 times 1000 is 5e18, which still fits in 64 bits. The std::invalid_argument used for bad
    // coordinates is a logic_error, so this handler would not catch it and the two kinds of
    // failure stay distinct.
    try {
        ClipperHelper::clip(huge, Square(0, 0, 1));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Coordinate outside allowed range"), std::string::npos) << e.what();
    }
}

TEST_F(ClipperHelperTest, MultiplierChangesWhileAnotherThreadClips) {
    // Every call sees one whole value of the scale (run under ThreadSanitizer in CI).
    std::atomic<bool> stop{false};
    // The overlap is 1 x 1 at either scale. Scaling up by 1000 and back by 100 within one call
    // would report an area of 100, so a mixed read shows up here.
    std::thread fight([&] {
        while (!stop.load()) {
            auto cut = ClipperHelper::clip(Square(0, 0, 2), Square(1, 1, 2));
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_NEAR(std::fabs(Area(cut)), 1.0, 1e-3);
        }
    });
    // The last index, 1999, is odd, so the loop ends on 1000.
    for (int i = 0; i < 2000; ++i) ClipperHelper::multiplier.store(i % 2 ? 1000.0f : 100.0f);
    // Must come before the join, which would otherwise wait on a loop that never ends.
    stop.store(true);
    fight.join();
}

// ---------------------------------------------------------------- scripts

class ClippingLuaTest : public LuaTest::Scripts<ClipperHelperTest> {
protected:
    void SetUp() override { Engine::Lua::Require(env, &RegisterClippingBindings); }
};

TEST_F(ClippingLuaTest, ClipFromScripts) {
    // The helpers are Lua globals because each case below is a separate chunk that calls them.
    // Indices start at 1, so i % #p + 1 wraps from the last point to the first.
    env.DoString(R"(
        function sq(x, y, s) return { {x = x, y = y}, {x = x + s, y = y}, {x = x + s, y = y + s}, {x = x, y = y + s} } end
        function area(paths)
            local a = 0
            for _, p in ipairs(paths) do
                for i = 1, #p do
                    local u, v = p[i], p[i % #p + 1]
                    a = a + (u.x * v.y - v.x * u.y) / 2
                end
            end
            return math.abs(a)
        end
    )");
    // Results are compared as text, so a count reads "0" while an area reads "1.0". The case that
    // sets the multiplier to 10 restores 1000 itself, because a later case expects "times 1000" in
    // its error message.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return #ClipperHelper.clip(sq(0, 0, 1), sq(5, 5, 1))", "0"},
        {"return area(ClipperHelper.clip(sq(0, 0, 2), sq(1, 1, 2)))", "1.0"},
        {"return area(ClipperHelper.clip({sq(0, 0, 2), sq(10, 0, 2)}, {sq(1, 1, 10)}))", "2.0"},
        {"local t = Delaunay.Triangle({x = 0, y = 0}, {x = 4, y = 0}, {x = 0, y = 4})"
         " return area(ClipperHelper.clip(sq(0, 0, 2), t)) .. ',' .. t.sites[2].x",
         "4.0,4.0"},
        {"return ClipperHelper.multiplier", "1000.0"},
        {"local p = ClipperHelper.createPolygons({{x = 0.0019, y = -0.0019}})[1][1] return p.X .. ',' .. p.Y", "1,-1"},
        {"ClipperHelper.multiplier = 10 local p = ClipperHelper.createPolygons({sq(0.19, 1, 1)})[1][1]"
         " ClipperHelper.multiplier = 1000 return p.X .. ',' .. p.Y",
         "1,10"},
        {"return select(2, pcall(ClipperHelper.clip, sq(0, 0, 1), {{x = 0/0, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}}))",
         "ClipperHelper: the coordinate NaN times 1000 is not a 64-bit integer coordinate"},
        {"return select(2, pcall(ClipperHelper.clip, sq(0, 0, 1), {{x = 5e15, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}}))",
         "ClipperHelper.clip: Coordinate outside allowed range"},
        {"return select(2, pcall(ClipperHelper.clip, sq(0, 0, 1), {{x = 'a', y = 0}}))",
         "bad argument #2 to 'ClipperHelper.clip' (point field 'x' must be a number)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

}  // namespace

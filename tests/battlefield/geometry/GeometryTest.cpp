/*
 * Pins down the plane geometry of circles, lines and 3x3 matrices with inputs small enough to work
 * out by hand. The tangency and intersection cases come in two kinds: a simple situation, with a
 * horizontal line, and the general one, with a matrix that maps a circle and line into the simple
 * frame. Impossible input shows up in different ways: as an empty point list, as NaN coordinates,
 * or, for a singular matrix, as an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "battlefield/geometry/Circle.h"
#include "battlefield/geometry/CircleCircleIntersection.h"
#include "battlefield/geometry/CircleLineTangency.h"
#include "battlefield/geometry/Line.h"
#include "battlefield/geometry/Matrix3x3.h"
#include "battlefield/geometry/Matrix3x3Helpers.h"
#include "battlefield/geometry/Triangle.h"

using namespace Vantor::Algorithm;
using Engine::Vector2;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// Compares the nine floats through a pointer to m00, so the elements must lie back to back from
// there; the index in a failure message is the position in memory.
void ExpectMatrixNear(const Matrix3x3& a, const Matrix3x3& b, float tol = 1e-5f) {
    const float* pa = &a.m00;
    const float* pb = &b.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pa[i], pb[i], tol) << "element " << i;
}

}  // namespace

TEST(CircleCircleIntersectionTest, CasesByDistance) {
    struct Case {
        Circle a, b;
        bool intersects;
        std::vector<Vector2> points;
    };
    std::vector<Case> cases = {
        // Touching from outside: one point, the midpoint.
        {Circle(0, 0, 100), Circle(200, 0, 100), true, {{100, 0}}},
        // Crossing: P + O first, then P - O.
        {Circle(0, 0, 5), Circle(8, 0, 5), true, {{4, -3}, {4, 3}}},
        // One strictly inside the other.
        {Circle(0, 0, 100), Circle(10, 0, 20), false, {}},
        // Apart.
        {Circle(0, 0, 1), Circle(5, 0, 1), false, {}},
        // Touching from inside.
        {Circle(0, 0, 10), Circle(5, 0, 5), true, {{10, 0}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(CircleCircleIntersection::CheckIntersect(c.a, c.b), c.intersects);
        // The leftover point must be gone afterwards, even when there is no intersection. Both
        // limits count as touching: centres may be as far apart as the sum of the radii or as near
        // as their difference, as with 5 = 10 - 5 in the last case.
        std::vector<Vector2> out{{9, 9}};
        int n = CircleCircleIntersection::Intersect(c.a, c.b, out);
        ASSERT_EQ(n, static_cast<int>(c.points.size()));
        ASSERT_EQ(out.size(), c.points.size());
        for (size_t k = 0; k < out.size(); ++k) ExpectNear(out[k], c.points[k]);
    }
}

TEST(CircleCircleIntersectionTest, SameCentreGivesNaNPoints) {
    Circle a(3, 3, 10), b(3, 3, 10);
    // The centre distance 0 equals the radius difference 0, so the check accepts the pair and
    // Intersect still reports two points. A count of 2 therefore does not prove usable
    // coordinates; callers have to allow for NaN.
    EXPECT_TRUE(CircleCircleIntersection::CheckIntersect(a, b));
    std::vector<Vector2> out;
    ASSERT_EQ(CircleCircleIntersection::Intersect(a, b, out), 2);
    EXPECT_TRUE(std::isnan(out[0].x));
}

TEST(CircleTest, LerpCenterByRadiusIsTheTouchingPoint) {
    // The weight is the first radius over the sum: 3 / (3 + 1) = 0.75 of the way from x = 0 to x =
    // 4 gives 3. Swapping the circles gives 0.25 of the way back from 4, the same point.
    ExpectNear(Circle::LerpCenterByRadius(Circle(0, 0, 3), Circle(4, 0, 1)), {3, 0});
    ExpectNear(Circle::LerpCenterByRadius(Circle(4, 0, 1), Circle(0, 0, 3)), {3, 0});
}

TEST(LineTest, ProjectionsSamplesAndVertical) {
    Line diagonal(1.0f, 0.0f);
    EXPECT_EQ(diagonal.a, -1.0f);
    EXPECT_EQ(diagonal.b, 1.0f);
    EXPECT_FALSE(diagonal.IsVertical());
    EXPECT_EQ(diagonal.Slope(), 1.0f);
    ExpectNear(diagonal.CalProjectedPoint({2, 0}), {1, 1});

    // Three arguments are the coefficients of a*x + b*y + c = 0, while two are slope and
    // intercept. Here x - 5 = 0, so x = 5 whatever y is.
    Line vertical(1.0f, 0.0f, -5.0f);
    EXPECT_TRUE(vertical.IsVertical());
    ExpectNear(vertical.CalProjectedPoint({2, 7}), {5, 7});
    ExpectNear(vertical.SamplePoint(), {5, 0});
    EXPECT_EQ(vertical.CalX(123), 5.0f);

    Line rising(2.0f, 3.0f);  // y = 2x + 3
    ExpectNear(rising.SamplePoint(), {0, 3});
    EXPECT_EQ(rising.CalY(2), 7.0f);
    EXPECT_EQ(rising.CalX(7), 2.0f);

    // The limit for counting as vertical lies between the denormal below, about 5.6e-45, and
    // 1e-30, which still makes an ordinary, very steep line.
    Line tiny(1.0f, 1e-30f, 0.0f);
    EXPECT_EQ(tiny.b, 1e-30f);
    EXPECT_FALSE(tiny.IsVertical());
    Line denormal(1.0f, std::numeric_limits<float>::denorm_min() * 4, 0.0f);
    EXPECT_TRUE(denormal.IsVertical());
    EXPECT_TRUE(Line(1.0f, 0.0f, 2.0f).IsVertical());
}

TEST(TriangleTest, SurroundRect) {
    Triangle t({3, -1}, {-2, 4}, {1, 2});
    EXPECT_EQ(t.vertexes[0], Vector2(3, -1));
    EXPECT_EQ(t.vertexes[1], Vector2(-2, 4));
    EXPECT_EQ(t.vertexes[2], Vector2(1, 2));
    EXPECT_EQ(t.SurroundRect, Engine::Rect(-2, -1, 5, 5));
}

TEST(Matrix3x3Test, DeterminantInverseAndProducts) {
    Matrix3x3 m(2, 0, 1, 1, 3, 2, 1, 1, 1);
    EXPECT_FLOAT_EQ(m.GetDeterminant(), 2 * (3 - 2) - 0 + 1 * (1 - 3));
    // The determinant of m is 2 - 2 = 0, so it has no inverse. This one has 2 * 3 - 1 * (0 - 4) =
    // 10 and serves for the inverse check.
    Matrix3x3 n(2, 1, 0, 0, 1, 4, 1, 0, 3);
    ASSERT_NE(n.GetDeterminant(), 0.0f);
    ExpectMatrixNear(n * n.Inverse(), Matrix3x3::identity());
    ExpectMatrixNear(n.Transpose(), Matrix3x3(2, 0, 1, 1, 1, 0, 0, 4, 3));
    // Row i of the first times column j of the second.
    Matrix3x3 p = Matrix3x3(1, 2, 0, 0, 1, 0, 0, 0, 1) * Matrix3x3(1, 0, 5, 0, 1, 7, 0, 0, 1);
    ExpectMatrixNear(p, Matrix3x3(1, 2, 19, 0, 1, 7, 0, 0, 1));

    Matrix3x3 t = Matrix3x3Helpers::CreateTranslation(3, 4);
    ExpectNear(t * Vector2(1, 1), {4, 5});
    // z passes through unchanged and does not scale the translation: x is 1 + 3 = 4, where a full
    // matrix product would give 1 + 3 * 9 = 28.
    Engine::Vector3 v3 = t * Engine::Vector3(1, 1, 9);
    EXPECT_EQ(v3.z, 9.0f);
    ExpectNear(Vector2(v3.x, v3.y), {4, 5});
    ExpectNear(Matrix3x3Helpers::CreateRotation(1.5707964f) * Vector2(1, 0), {0, 1});
    ExpectNear(Matrix3x3Helpers::CreateScale({2, 3}) * Vector2(1, 1), {2, 3});

    Matrix3x3 trs = Matrix3x3Helpers::CreateTRS({5, -2}, 30, {2, 0.5f});
    EXPECT_NEAR(trs.m00, 2 * std::cos(0.5235988f), 1e-6f);
    // The second row carries the y scale, so scaling acts after the rotation. Scaling first would
    // put 2 * sin here. The angle is in degrees, unlike that of CreateRotation.
    EXPECT_NEAR(trs.m10, 0.5f * std::sin(0.5235988f), 1e-6f);
    ExpectMatrixNear(trs * trs.Inverse(), Matrix3x3::identity());
    Vector2 q(7, 11);
    ExpectNear(trs.Inverse() * (trs * q), q, 1e-4f);
}

TEST(Matrix3x3Test, SingularInverseThrows) {
    Matrix3x3 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
    try {
        (void)singular.Inverse();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can't invert matrix with determinant 0");
    }
}

TEST(Matrix3x3Test, ToStringOfIdentity) {
    EXPECT_EQ(Matrix3x3::identity().ToString(),
              "[Matrix3x3: det=1 m00=1, m01=0, m02=0, m10=0, m11=1, m12=0, m20=0, m21=0, m22=1]");
    Matrix3x3 copy(Matrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 10));
    EXPECT_EQ(copy.ToString(),
              "[Matrix3x3: det=-3 m00=1, m01=2, m02=3, m10=4, m11=5, m12=6, m20=7, m21=8, m22=10]");
}

TEST(CircleLineTangencyTest, TouchingCirclesOfTheUnitCircleAndAHorizontalLine) {
    // A circle of radius 1 touching y = 2 from below has its centre at y = 1, and touching the
    // unit circle puts that centre 2 from the origin, so x = -sqrt(4 - 1) or +sqrt(4 - 1), the
    // smaller first.
    auto circles = CircleLineTangency::CalCircleTangentWithCircleAndLine(Circle(0, 0, 1), Line(0.0f, 2.0f), 1);
    ExpectNear(circles[0].center, {-std::sqrt(3.0f), 1});
    ExpectNear(circles[1].center, {std::sqrt(3.0f), 1});
    EXPECT_EQ(circles[0].radius, 1.0f);
}

TEST(CircleLineTangencyTest, TouchingCirclesForAnySlopeTouchBoth) {
    struct Case {
        Circle source;
        Line line;
        float radius;
    };
    std::vector<Case> cases = {
        {Circle(10, 20, 5), Line(0.5f, 18.0f), 2},      // rising line above the centre
        {Circle(-3, 4, 2), Line(-1.0f, 5.0f), 1.5f},    // falling line
        {Circle(0, 0, 3), Line(1.0f, 0.0f, -4.0f), 1},  // vertical x = 4
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        auto circles = CircleLineTangency::CalCircleTangentWithCircleAndLine(c.source, c.line, c.radius);
        for (const auto& t : circles) {
            // Touching from outside means a centre distance equal to the sum of the radii. A NaN
            // centre fails this check as well, so each case must have a real solution.
            EXPECT_NEAR(Vector2::Distance(t.center, c.source.center), c.source.radius + c.radius, 1e-3f);
            Vector2 foot = c.line.CalProjectedPoint(t.center);
            EXPECT_NEAR(Vector2::Distance(t.center, foot), c.radius, 1e-3f);
        }
        EXPECT_GT(Vector2::Distance(circles[0].center, circles[1].center), 1e-3f);
    }
}

TEST(CircleLineTangencyTest, NoTouchingCircleGivesNaN) {
    // The line is far above: no circle of radius 1 below it reaches the source circle.
    auto circles = CircleLineTangency::CalCircleLineTangentSimpleSituation(Circle(0, 0, 1), 10, 1);
    EXPECT_TRUE(std::isnan(circles[0].center.x));
    EXPECT_TRUE(std::isnan(circles[1].center.x));
}

TEST(CircleLineTangencyTest, TransformToSimpleSituaction) {
    Matrix3x3 m;
    Circle c;
    Line l;
    CircleLineTangency::TransformToSimpleSituaction(Circle(2, 3, 4), Line(1.0f, 0.0f, -5.0f), m, c, l);
    EXPECT_EQ(c.center, Vector2(0, 0));
    EXPECT_EQ(c.radius, 4.0f);
    EXPECT_EQ(l.b, 1.0f);
    // Negative zero compares equal to zero, so only signbit can see the sign of a horizontal
    // line's a.
    EXPECT_TRUE(std::signbit(l.a));
    EXPECT_NEAR(l.SamplePoint().y, 3, 1e-5f);  // x = 5 is 3 to the right of the centre
    ExpectNear(m * Vector2(2, 3), {0, 0});
}

TEST(CircleLineTangencyTest, IntersectionCounts) {
    std::vector<Vector2> pts;
    EXPECT_EQ(CircleLineTangency::CalculateSimpleIntersection(Circle(0, 0, 2), Line(0.0f, 2.0f), pts), 1);
    ASSERT_EQ(pts.size(), 1u);
    ExpectNear(pts[0], {0, 2});
    // The line misses by 0.001, so any tolerance for touching must be smaller than that. The point
    // found by the previous call has to be cleared.
    EXPECT_EQ(CircleLineTangency::CalculateSimpleIntersection(Circle(0, 0, 2), Line(0.0f, 2.001f), pts), 0);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(CircleLineTangency::CalculateSimpleIntersection(Circle(1, 0, 5), Line(0.0f, 3.0f), pts), 2);
    ExpectNear(pts[0], {-3, 3});
    ExpectNear(pts[1], {5, 3});

    // Any line: y = x through the circle of radius 5 at (0, 0).
    EXPECT_EQ(CircleLineTangency::CalculateIntersection(Circle(0, 0, 5), Line(1.0f, 0.0f), pts), 2);
    float h = 5 / std::sqrt(2.0f);
    for (const auto& p : pts) {
        EXPECT_NEAR(std::fabs(p.x), h, 1e-3f);
        EXPECT_NEAR(p.x, p.y, 1e-3f);
    }
    EXPECT_EQ(CircleLineTangency::CalculateIntersection(Circle(0, 0, 1), Line(1.0f, 0.0f, -5.0f), pts), 0);
}

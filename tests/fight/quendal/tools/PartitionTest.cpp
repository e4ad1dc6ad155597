/*
 * Splits polygons into convex pieces with each listed algorithm and checks that the pieces are
 * valid and cover the same area as the input. Random stars and terrain strips give the broad
 * coverage, and small handmade polygons pin down exact counts, holes and refused input. The
 * generators feed one shared checker, which compares signed areas, so winding matters throughout.
 * The later tests cover calls from two threads at once and the geometry helpers that the checker
 * itself relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fight/quendal/tools/FSHelper.h"
#include "fight/quendal/tools/Triangulate.h"
#include "fight/quendal/tools/Vertices.h"

using namespace Quendal;
using Quendal::Physics2D::Triangulate;
using Quendal::Physics2D::TriangulationAlgorithm;

namespace {

QnVector2 V(float x, float y) { return QnVector2(FP(x), FP(y)); }

// Signed shoelace area, positive for counterclockwise input. One factor is widened to double
// before each multiplication, so the product of two floats is exact and the sum stays usable for
// polygons with many points.
double Area(const std::vector<QnVector2>& v) {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const QnVector2 &p = v[i], &q = v[(i + 1) % v.size()];
        a += static_cast<double>(p.x._floatValue) * q.y._floatValue - static_cast<double>(q.x._floatValue) * p.y._floatValue;
    }
    return a / 2;
}

// A star-shaped (so simple) polygon: jittered angles with every gap below 180 degrees, random radii.
Vertices Star(std::mt19937& rng, int n, bool clockwise) {
    // Neighbouring angles differ by at most 1.8 steps of 360 / n degrees. With n = 4 that is 162
    // degrees, below the 180 needed; with n = 3 it could reach 216, so callers must pass at least
    // 4.
    std::uniform_real_distribution<float> jitter(0.0f, 0.8f), radius(2.0f, 10.0f);
    Vertices v;
    for (int i = 0; i < n; ++i) {
        float a = (static_cast<float>(i) + jitter(rng)) * 6.2831853f / static_cast<float>(n);
        float r = radius(rng);
        // Moved to a centre at (20, -5). With radii up to 10 the origin lies outside the polygon,
        // so code that works only around the origin would show.
        v.push_back(V(r * std::cos(a) + 20.0f, r * std::sin(a) - 5.0f));
    }
    if (clockwise) std::reverse(v.begin(), v.end());
    return v;
}

// A terrain strip: a flat bottom with collinear points, vertical sides, a random ground line.
Vertices Terrain(std::mt19937& rng, int columns) {
    std::uniform_int_distribution<int> height(2, 12);
    Vertices v;
    // Left to right along the bottom, then right to left along the ground, which makes the outline
    // counterclockwise. Five columns give 2 * 6 = 12 points.
    for (int i = 0; i <= columns; ++i) v.push_back(V(static_cast<float>(i), 0.0f));
    // Heights are steps of 0.5 from 1 to 6, so the ground never touches the bottom. Equal
    // neighbours are common and add level stretches with more collinear points.
    for (int i = columns; i >= 0; --i) v.push_back(V(static_cast<float>(i), static_cast<float>(height(rng)) * 0.5f));
    return v;
}

// The tests that loop over algorithms take them from here, so a new one is covered only once it is
// listed.
const TriangulationAlgorithm kAll[] = {TriangulationAlgorithm::Earclip,  TriangulationAlgorithm::Bayazit,
                                       TriangulationAlgorithm::Flipcode, TriangulationAlgorithm::Seidel,
                                       TriangulationAlgorithm::SeidelTrapezoids, TriangulationAlgorithm::Delauny};

// Partitions the polygon and checks every piece, then the total. A gap between pieces makes the
// sum too small and an overlap makes it too large.
void ExpectValidPartition(const Vertices& polygon, TriangulationAlgorithm algorithm, const std::string& what) {
    auto pieces = Triangulate::ConvexPartition(polygon, algorithm, true, FP(0.001f));
    double sum = 0;
    for (auto& piece : pieces) {
        EXPECT_EQ(piece.CheckPolygon(), PolygonError::NoError) << what;
        EXPECT_GE(piece.size(), 3u) << what;
        EXPECT_LE(piece.size(), 8u) << what;
        EXPECT_TRUE(piece.IsCounterClockWise()) << what;
        EXPECT_TRUE(piece.IsConvex()) << what;
        sum += Area(piece);
    }
    // The pieces are counterclockwise whatever the input was, so the input's sign is dropped
    // before comparing. The tolerance is a thousandth of the area, which leaves room for small
    // losses on large polygons.
    double whole = std::fabs(Area(polygon));
    EXPECT_NEAR(sum, whole, whole * 1e-3) << what << " pieces " << pieces.size();
}

}  // namespace

TEST(ConvexPartition, EveryAlgorithmSplitsRandomSimplePolygonsIntoValidPiecesCoveringTheArea) {
    // The fixed seed makes a failure repeatable. The generator runs on from one algorithm to the
    // next, so each gets different polygons, and changing a round count or the list changes the
    // ones that follow.
    std::mt19937 rng(12345);
    for (auto algorithm : kAll) {
        for (int round = 0; round < 40; ++round) {
            // From 4 points up to 82. Odd rounds are clockwise, so both windings are tried at many
            // sizes.
            int n = 4 + round * 2;
            Vertices star = Star(rng, n, round % 2 == 1);
            // A crossing outline has no meaningful partition, so a bad star stops the test here
            // and is not blamed on the algorithm.
            ASSERT_TRUE(star.IsSimple());
            ExpectValidPartition(star, algorithm,
                                 "algorithm " + std::to_string(static_cast<int>(algorithm)) + " star " + std::to_string(round));
        }
        for (int round = 0; round < 10; ++round) {
            Vertices terrain = Terrain(rng, 5 + round * 6);
            ExpectValidPartition(terrain, algorithm,
                                 "algorithm " + std::to_string(static_cast<int>(algorithm)) + " terrain " + std::to_string(round));
        }
    }
}

TEST(ConvexPartition, BayazitKeepsLargeConvexPiecesWithinTheSolverLimit) {
    // A convex outline needs no cut for its shape, so it is only the limit of 8 corners per piece
    // that forces a split.
    Vertices circle;
    for (int i = 0; i < 40; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / 40.0f;
        circle.push_back(V(5 * std::cos(a), 5 * std::sin(a)));
    }
    auto pieces = Triangulate::ConvexPartition(circle, TriangulationAlgorithm::Bayazit, true, FP(0.001f));
    // Four pieces of 8 corners hold 32, fewer than the 40 on the outline, so at least five are
    // needed.
    EXPECT_GT(pieces.size(), 4u);
    double sum = 0;
    for (auto& p : pieces) {
        EXPECT_LE(p.size(), 8u);
        sum += Area(p);
    }
    EXPECT_NEAR(sum, Area(circle), 1e-3);
}

TEST(ConvexPartition, CollinearAndDegenerateInputGivesNoPieceAndNoAbort) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<std::string, Vertices>> cases = {
        {"empty", Vertices()},
        {"one point", Vertices({V(1, 1)})},
        {"two points", Vertices({V(0, 0), V(1, 1)})},
        {"three collinear", Vertices({V(0, 0), V(1, 1), V(2, 2)})},
        {"three equal", Vertices({V(3, 3), V(3, 3), V(3, 3)})},
        {"five collinear", Vertices({V(0, 0), V(1, 0), V(2, 0), V(3, 0), V(4, 0)})},
        {"back and forth", Vertices({V(0, 0), V(4, 0), V(2, 0), V(3, 0)})},
        {"tiny triangle", Vertices({V(0, 0), V(0.001f, 0), V(0, 0.001f)})},
        {"not finite", Vertices({V(0, 0), V(inf, 0), V(1, 1), V(0, 1)})},
        {"nan", Vertices({V(0, 0), V(std::nanf(""), 0), V(1, 1)})},
    };
    // Every case goes through each algorithm and then through the shape helper, which must also
    // refuse it quietly.
    for (auto& [name, polygon] : cases) {
        for (auto algorithm : kAll) {
            std::vector<Vertices> pieces;
            EXPECT_NO_THROW(pieces = Triangulate::ConvexPartition(polygon, algorithm, true, FP(0.001f))) << name;
            EXPECT_TRUE(pieces.empty()) << name << " algorithm " << static_cast<int>(algorithm);
        }
        // The helper is given a plain vector of points, so the polygon is copied into one.
        std::vector<QnVector2> raw(polygon.begin(), polygon.end());
        EXPECT_TRUE(FSHelper::GetPolygonShapesByVerts(raw).empty()) << name;
    }
    // Without discarding, a small input comes back as it is.
    Vertices line({V(0, 0), V(1, 1), V(2, 2)});
    // The same three collinear points gave no piece above, so the third argument alone decides
    // whether they are dropped.
    auto kept = Triangulate::ConvexPartition(line, TriangulationAlgorithm::Bayazit, false, FP(0.001f));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].size(), 3u);
    // A clockwise triangle is fixed, not dropped.
    auto fixed = Triangulate::ConvexPartition(Vertices({V(0, 0), V(0, 1), V(1, 0)}), TriangulationAlgorithm::Earclip,
                                              true, FP(0.001f));
    ASSERT_EQ(fixed.size(), 1u);
    // The input's signed area is -0.5, so the winding must have been reversed on the way.
    EXPECT_TRUE(fixed[0].IsCounterClockWise());
}

TEST(ConvexPartition, UnknownAlgorithmIsAnOutOfRangeErrorNamingIt) {
    // A valid square, so nothing but the algorithm can be at fault.
    Vertices square({V(0, 0), V(1, 0), V(1, 1), V(0, 1)});
    for (int bad : {-1, 6, 99}) {
        try {
            Triangulate::ConvexPartition(square, static_cast<TriangulationAlgorithm>(bad), true, FP(0.001f));
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "algorithm");
        }
    }
}

TEST(ConvexPartition, DelaunyCutsOutHolesAndMaximisesTheSmallestAngle) {
    Vertices square({V(0, 0), V(4, 0), V(4, 4), V(0, 4)});
    // The hole is a 2 by 2 square in the middle, leaving a ring of 16 - 4 = 12.
    square.Holes.push_back(std::make_shared<Vertices>(std::vector<QnVector2>{V(1, 1), V(1, 3), V(3, 3), V(3, 1)}));
    auto pieces = Triangulate::ConvexPartition(square, TriangulationAlgorithm::Delauny, true, FP(0.001f));
    // Triangulating a polygon with one hole gives as many triangles as it has points in total: 4
    // outer plus 4 inner make 8.
    EXPECT_EQ(pieces.size(), 8u);
    double sum = 0;
    for (auto& p : pieces) {
        EXPECT_EQ(p.CheckPolygon(), PolygonError::NoError);
        sum += Area(p);
        // No piece covers the hole's centre.
        EXPECT_EQ(p.PointInPolygon(V(2, 2)), -1);
    }
    EXPECT_NEAR(sum, 12.0, 1e-4);

    // A thin quadrilateral: ear clipping may give a sliver, Delaunay flips to the short diagonal.
    Vertices kite({V(0, 0), V(5, -1), V(10, 0), V(5, 1)});
    auto tris = Triangulate::ConvexPartition(kite, TriangulationAlgorithm::Delauny, true, FP(0.001f));
    ASSERT_EQ(tris.size(), 2u);
    for (auto& t : tris) {
        // The short diagonal joins (5, 1) and (5, -1), so both triangles must contain both points.
        // Cutting along the long one would give each triangle only one of them and a smallest
        // angle of about 11 degrees, against about 23 here.
        bool hasTop = false, hasBottom = false;
        for (auto& p : t) {
            hasTop |= p == V(5, 1);
            hasBottom |= p == V(5, -1);
        }
        EXPECT_TRUE(hasTop && hasBottom);
    }
}

TEST(ConvexPartition, SeidelTrapezoidsAreFourSidedAtMostAndShareVerticalSides) {
    Vertices l({V(0, 0), V(4, 0), V(4, 1), V(1, 1), V(1, 3), V(0, 3)});
    auto traps = Triangulate::ConvexPartition(l, TriangulationAlgorithm::SeidelTrapezoids, true, FP(0.001f));
    // The inner corner (1, 1) asks for one vertical cut at x = 1. It leaves a part 1 wide and 3
    // high and a part 3 wide and 1 high, each of area 3.
    EXPECT_EQ(traps.size(), 2u);
    double sum = 0;
    for (auto& t : traps) {
        EXPECT_LE(t.size(), 4u);
        sum += Area(t);
    }
    EXPECT_NEAR(sum, 6.0, 1e-4);
}

TEST(ConvexPartition, TwoThreadsPartitionAtOnceWithTheSameResults) {
    std::mt19937 rng(7);
    std::vector<Vertices> polygons;
    for (int i = 0; i < 20; ++i) polygons.push_back(Star(rng, 30, false));
    // Appends a count for each result, 8 per polygon and round, in a fixed order. Both threads
    // read the same polygons, so partitioning must leave its input unchanged.
    auto run = [&](std::vector<size_t>& counts) {
        for (int rep = 0; rep < 5; ++rep) {
            for (auto& p : polygons) {
                for (auto algorithm : kAll) counts.push_back(Triangulate::ConvexPartition(p, algorithm, true, FP(0.001f)).size());
                std::vector<QnVector2> out;
                std::vector<int16_t> idx;
                Vertices::Triangulate(p, WindingOrder::CounterClockwise, out, idx);
                counts.push_back(idx.size());
                // Coordinates are passed as whole numbers scaled by 10000, cut off after the
                // fourth decimal. The limit of 30 matches the size of the stars. The points are
                // stored in FSHelper::vertices until the next call reads them, so the other thread
                // must not be able to overwrite them in between.
                for (int i = 0; i < 30; ++i) FSHelper::SetVertices(i, static_cast<int>(p[static_cast<size_t>(i)].x._floatValue * 10000),
                                                                  static_cast<int>(p[static_cast<size_t>(i)].y._floatValue * 10000));
                auto shapes = FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, 30);
                counts.push_back(shapes.size());
                // Returning the shapes lets later rounds reuse them, which exercises the pool
                // while both threads are running.
                for (auto& s : shapes) FSHelper::ReturnShape(s);
            }
        }
    };
    std::vector<size_t> reference, a, b;
    // Run alone first, so the threads are compared with a result that no other thread could
    // disturb.
    run(reference);
    std::thread t1([&] { run(a); }), t2([&] { run(b); });
    // Both must have finished before their vectors are read.
    t1.join();
    t2.join();
    EXPECT_EQ(a, reference);
    EXPECT_EQ(b, reference);
}

TEST(VerticesHelpers, AreaCentroidWindingAndPointTests) {
    Vertices square({V(0, 0), V(2, 0), V(2, 2), V(0, 2)});
    EXPECT_EQ(square.GetSignedArea(), FP(4));
    EXPECT_TRUE(square.IsCounterClockWise());
    EXPECT_TRUE(square.IsConvex());
    EXPECT_TRUE(square.IsSimple());
    EXPECT_EQ(square.GetCentroid(), V(1, 1));
    // The result is 1 inside, 0 on an edge and -1 outside.
    EXPECT_EQ(square.PointInPolygon(V(1, 1)), 1);
    EXPECT_EQ(square.PointInPolygon(V(2, 1)), 0);
    EXPECT_EQ(square.PointInPolygon(V(3, 1)), -1);
    EXPECT_TRUE(square.PointInPolygonAngle(V(1, 1)));
    EXPECT_FALSE(square.PointInPolygonAngle(V(3, 1)));
    EXPECT_EQ(square.NextIndex(3), 0);
    EXPECT_EQ(square.PreviousIndex(0), 3);
    EXPECT_EQ(square.NextVertex(3), V(0, 0));
    // Indices wrap only from a valid position: 3 leads to 0, but 4 is already past the end and is
    // refused.
    EXPECT_THROW(square.NextIndex(4), std::out_of_range);
    EXPECT_THROW(Vertices().PreviousVertex(0), std::out_of_range);
    FP lo, hi;
    // The axis is not normalised, so the result is the plain dot product: (2, 2) gives 2 + 2 = 4,
    // not the length 2.83.
    square.ProjectToAxis(V(1, 1), lo, hi);
    EXPECT_EQ(lo, FP(0));
    EXPECT_EQ(hi, FP(4));
    AABB box = square.GetAABB();
    EXPECT_EQ(box.UpperBound, V(2, 2));

    Vertices cw({V(0, 0), V(0, 2), V(2, 2), V(2, 0)});
    EXPECT_FALSE(cw.IsCounterClockWise());
    EXPECT_EQ(cw.CheckPolygon(), PolygonError::NotCounterClockWise);
    cw.ForceCounterClockWise();
    EXPECT_EQ(cw.CheckPolygon(), PolygonError::NoError);

    // The sides from (0, 0) to (2, 2) and from (2, 0) to (0, 2) cross at (1, 1).
    Vertices bowtie({V(0, 0), V(2, 2), V(2, 0), V(0, 2)});
    EXPECT_FALSE(bowtie.IsSimple());
    // The point (2, 1) dents the top side inwards, while the winding stays counterclockwise, so
    // convexity is what gets reported.
    Vertices concave({V(0, 0), V(4, 0), V(4, 4), V(2, 1), V(0, 4)});
    EXPECT_FALSE(concave.IsConvex());
    EXPECT_EQ(concave.CheckPolygon(), PolygonError::NotConvex);
    Vertices nine;
    // Steps of 0.698 radians are about 40 degrees, so nine points go once round the circle. The
    // shape is convex and simply has one corner too many.
    for (int i = 0; i < 9; ++i) nine.push_back(V(std::cos(i * 0.698f), std::sin(i * 0.698f)));
    EXPECT_EQ(nine.CheckPolygon(), PolygonError::InvalidAmountOfVertices);
    // The side from (1, 0) to (1.001, 0) is only 0.001 long.
    EXPECT_EQ(Vertices({V(0, 0), V(1, 0), V(1.001f, 0), V(0, 1)}).CheckPolygon(), PolygonError::SideTooSmall);
}

/*
 * Checks the geometry tools that stand between integer script coordinates and the physics world.
 * Points set through FSHelper::SetVertices land in one static array, become convex shapes drawn
 * from a pool, and can be attached to bodies as fixtures. GetPoints turns shapes back into world
 * outlines, and the Clip overloads overlap such outlines with a body's fixtures and reduce the
 * result to a single hit point. The last tests cover hole cutting and ear clipping in Vertices.
 * The vertex array and the pools outlive a single test, so expectations on them are relative or
 * set their own entries first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/World.h"
#include "fight/quendal/tools/FSHelper.h"
#include "fight/quendal/tools/Vertices.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

using namespace Quendal;

namespace {

// V goes through the simulation's FP numbers while E keeps plain floats, so a value has to be
// compared with the maker that matches its side.
QnVector2 V(float x, float y) { return QnVector2(FP(x), FP(y)); }
Engine::Vector2 E(float x, float y) { return Engine::Vector2(x, y); }

// Half the cross product of p->q and p->r, so the sign gives the winding: positive is
// counterclockwise. For (0,0), (4,0), (4,4) it is 0.5 * (4*4 - 0*4) = 8. Indexes are not
// range-checked here.
double TriangleArea(const std::vector<QnVector2>& v, int a, int b, int c) {
    const QnVector2 &p = v[static_cast<size_t>(a)], &q = v[static_cast<size_t>(b)], &r = v[static_cast<size_t>(c)];
    return 0.5 * ((q.x._floatValue - p.x._floatValue) * (r.y._floatValue - p.y._floatValue) -
                  (q.y._floatValue - p.y._floatValue) * (r.x._floatValue - p.x._floatValue));
}

// gtest builds a new fixture object for each test, so each one starts with an empty world of its
// own. No test steps that world, so bodies stay where StaticBody puts them.
class Bodies : public ::testing::Test {
protected:
    std::shared_ptr<World> world = std::make_shared<World>(QnVector2(FP(0), FP(-10)));

    std::shared_ptr<Body> StaticBody(const QnVector2& at) {
        BodyDef def;
        def.Position = at;
        return world->CreateBody(def);
    }
    // hx and hy are half sizes, and (cx, cy) is the centre in the body's own space: Box(0.3, 0.3,
    // 0, 0) is 0.6 wide.
    std::shared_ptr<PolygonShape> Box(float hx, float hy, float cx, float cy) {
        auto s = std::make_shared<PolygonShape>();
        s->SetAsBox(FP(hx), FP(hy), V(cx, cy), FP(0));
        return s;
    }
    // Terrain: a bumpy strip from x 0 to 20, split into convex fixtures.
    std::shared_ptr<Body> Terrain() {
        auto body = StaticBody(V(0, 0));
        std::vector<QnVector2> outline;
        // The bottom edge runs left to right and the top edge right to left, which makes the
        // outline counterclockwise.
        for (int i = 0; i <= 20; ++i) outline.push_back(V(static_cast<float>(i), 0));
        // The top is 2.0 high where x is a multiple of 3 and 2.5 elsewhere, so x = 6 is a dip and
        // x = 7 and 8 form a bump. The dips make the outline concave and force a split.
        for (int i = 20; i >= 0; --i) outline.push_back(V(static_cast<float>(i), 2.0f + ((i % 3) ? 0.5f : 0.0f)));
        for (auto& shape : FSHelper::GetPolygonShapesByVerts(outline)) {
            body->CreateFixture(shape, FP(1));
            // The shape may go back only after CreateFixture has used it, because a returned shape
            // is reset.
            FSHelper::ReturnShape(shape);
        }
        return body;
    }
};

}  // namespace

TEST(FSHelperShapes, VerticesInScriptUnitsBecomePooledConvexShapes) {
    // Script units are ten-thousandths: 20000 becomes 2.0 and 10000 becomes 1.0. The count of 3
    // below limits the read to these entries, whatever else the static array holds.
    FSHelper::SetVertices(0, 0, 0);
    FSHelper::SetVertices(1, 20000, 0);
    FSHelper::SetVertices(2, 0, 10000);
    auto triangle = FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, 3);
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(triangle[0]->Count(), 3);
    EXPECT_EQ(FSHelper::vertices[1], V(2, 0));

    // A concave outline: several convex shapes, each valid for the solver.
    std::vector<QnVector2> u = {V(0, 0), V(3, 0), V(3, 3), V(2, 3), V(2, 1), V(1, 1), V(1, 3), V(0, 3)};
    // A count of 0 means the whole list: all eight points of the U are used.
    auto shapes = FSHelper::GetPolygonShapesByVerts(u, 0);
    EXPECT_GE(shapes.size(), 2u);
    for (auto& s : shapes) EXPECT_TRUE(s->Validate());
    // Here the count equals the list size. The point (2, 1) dents the outline inwards, so one
    // convex shape cannot cover it.
    auto six = FSHelper::GetPolygonShapesByVerts(std::vector<QnVector2>{V(0, 0), V(4, 0), V(4, 4), V(2, 1), V(0, 4), V(-1, 2)}, 6);
    EXPECT_GE(six.size(), 2u);

    // Shapes go back to their pool and come out again reset.
    int before = FSHelper::polygonShapePool.Count();
    for (auto& s : shapes) FSHelper::ReturnShape(s);
    EXPECT_EQ(FSHelper::polygonShapePool.Count(), before + static_cast<int>(shapes.size()));
    // Drops the references to shapes that now belong to the pool, so nothing here still points at
    // the one taken out next.
    shapes.clear();
    six.clear();
    auto again = FSHelper::polygonShapePool.Get();
    EXPECT_EQ(again->Count(), 0);
    auto circle = std::make_shared<CircleShape>(FP(3), V(1, 1));
    FSHelper::ReturnShape(circle);
    // The test still holds the circle it returned, which shows that the reset happens on the way
    // into the pool: radius 3 is back to 1 and the position to the origin.
    EXPECT_EQ(circle->Radius(), FP(1));
    EXPECT_EQ(circle->Position, V(0, 0));
    FSHelper::ReturnShape(std::make_shared<ChainShape>());  // ignored
    FSHelper::ReturnShape(nullptr);
}

TEST(FSHelperShapes, IndexesAndCountsFromScriptsAreChecked) {
    EXPECT_THROW(FSHelper::SetVertices(-1, 0, 0), std::out_of_range);
    // The static array has 128 slots, so 127 is the last valid index, and a count may reach 128
    // but not 129.
    EXPECT_THROW(FSHelper::SetVertices(128, 0, 0), std::out_of_range);
    EXPECT_NO_THROW(FSHelper::SetVertices(127, 0, 0));
    std::vector<QnVector2> three = {V(0, 0), V(1, 0), V(0, 1)};
    // The count is checked against the list that was passed, not against the 128 slots: 4 is too
    // many for three points.
    EXPECT_THROW(FSHelper::GetPolygonShapesByVerts(three, 4), std::out_of_range);
    EXPECT_THROW(FSHelper::GetPolygonShapesByVerts(three, -1), std::out_of_range);
    EXPECT_THROW(FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, 129), std::out_of_range);
}

TEST(FSHelperShapes, ScriptUnitsConvertWithoutOverflowAtTheIntegerLimits) {
    struct Case {
        int x, y;
        float ex, ey;
    } cases[] = {{12345, -20000, 1.2345f, -2.0f},
                 {1, -1, 0.0001f, -0.0001f},
                 {INT_MAX, INT_MIN, 214748.36f, -214748.36f}};
    for (auto& c : cases) {
        FSHelper::SetVertices(5, c.x, c.y);
        // The tolerance grows with the value, since one float step near 214748 is already about
        // 0.016. It allows roughly 0.2 there and about 1e-9 at 0.0001.
        EXPECT_NEAR(FSHelper::vertices[5].x._floatValue, c.ex, std::fabs(c.ex) * 1e-6f + 1e-9f);
        EXPECT_NEAR(FSHelper::vertices[5].y._floatValue, c.ey, std::fabs(c.ey) * 1e-6f + 1e-9f);
    }
}

TEST(FSHelperShapes, GetPointsGivesWorldOutlines) {
    auto box = std::make_shared<PolygonShape>();
    box->SetAsBox(FP(1), FP(0.5f));
    // The angle is in radians. A quarter turn swaps the half sizes 1 and 0.5, so corners lie 0.5
    // from x = 10 and 1 from y = 0; fabs keeps the check independent of corner order.
    auto pts = FSHelper::GetPoints(V(10, 0), FP(1.5707964f), box);
    ASSERT_EQ(pts.size(), 4u);
    for (auto& p : pts) {
        EXPECT_NEAR(std::fabs(p.x - 10), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-5f);
    }
    auto circle = std::make_shared<CircleShape>(FP(2));
    auto rim = FSHelper::GetPoints(V(1, 1), FP(0.7f), circle);
    ASSERT_EQ(rim.size(), 13u);  // 12 rim points, then the centre
    // The first rim point lies at angle 0: centre 1 plus radius 2 gives 3, although 0.7 was passed
    // as the angle.
    EXPECT_NEAR(rim[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(rim[3].y, 3.0f, 1e-5f);  // 90 degrees: the circle is not rotated
    EXPECT_EQ(rim[12], E(1, 1));
    // Edges and chains yield an empty outline rather than an error.
    EXPECT_TRUE(FSHelper::GetPoints(V(0, 0), FP(0), std::make_shared<EdgeShape>(V(0, 0), V(1, 0))).empty());
    EXPECT_TRUE(FSHelper::GetPoints(V(0, 0), FP(0), std::make_shared<ChainShape>()).empty());
}

TEST(FSHelperShapes, LocalTranslatedVec3RotatesByTheLocalZAngleThenMoves) {
    auto go = Engine::SceneObject::New("local");
    go->transform()->SetLocalPosition(Engine::Vector3(1, 2, 3));
    go->transform()->SetLocalEulerAngles(Engine::Vector3(0, 0, 90));
    // (2, 0) turned by 90 degrees is (0, 2), and adding the local position (1, 2) gives (1, 4).
    // The z of the input, 5, is dropped and the transform's 3 is used. len holds the length in the
    // x-y plane, 2, without z.
    Engine::Vector3 out = FSHelper::LocalTranslatedVec3(Engine::Vector3(2, 0, 5), *go->transform());
    EXPECT_NEAR(out.x, 1.0f, 1e-4f);
    EXPECT_NEAR(out.y, 4.0f, 1e-4f);
    EXPECT_NEAR(out.z, 3.0f, 1e-6f);
    EXPECT_NEAR(FSHelper::len, 2.0f, 1e-6f);
    EXPECT_EQ(out, FSHelper::outputV3);
}

TEST(ClipPosition, PicksTheFirstOverlapFromTheStartTowardsTheTarget) {
    auto square = [](float cx) {
        return std::vector<Engine::Vector2>{E(cx - 0.5f, 0), E(cx + 0.5f, 0), E(cx + 0.5f, 1), E(cx - 0.5f, 1)};
    };
    // The squares are deliberately out of order, so the pick has to depend on position and not on
    // list order. Their centres are at x = 5, 1 and 3, all at y = 0.5.
    std::vector<std::vector<Engine::Vector2>> result = {square(5), square(1), square(3)};
    struct Case {
        const char* name;
        // From 2 towards 10 the first centre is 3, and towards -10 it is 1. When no centre lies on
        // the target's side, the mean (5 + 1 + 3) / 3 = 3 is the answer.
        float startX, endX, expectX;
    } cases[] = {{"target right", 2, 10, 3}, {"target left", 2, -10, 1},
                 {"nothing beyond start: mean", 6, 10, 3}, {"nothing before start: mean", 0, -10, 3}};
    for (auto& c : cases) {
        QnVector2 hit;
        FSHelper::GetClipPosition(result, E(c.startX, 0), E(c.endX, 0), hit);
        EXPECT_NEAR(hit.x._floatValue, c.expectX, 1e-5f) << c.name;
        EXPECT_NEAR(hit.y._floatValue, 0.5f, 1e-5f) << c.name;
    }
    // Starting from (7, 7) proves that an empty result overwrites hit instead of leaving it alone.
    QnVector2 hit(FP(7), FP(7));
    FSHelper::GetClipPosition({}, E(2, 0), E(10, 0), hit);
    EXPECT_EQ(hit, V(0, 0));
    FSHelper::GetClipPosition({{}}, E(2, 0), E(10, 0), hit);  // an empty polygon centres at (0, 0)
    EXPECT_EQ(hit, V(0, 0));
}

// A tolerant "equal" is not transitive, so it is no strict weak ordering, and handing it straight
// to std::sort would be undefined behaviour.
TEST(ClipPosition, SortIsSafeWithTheTolerantComparer) {
    // Points 0.00006 apart: each is "equal" to its neighbour but not to the next one.
    std::vector<Engine::Vector2> pts;
    // 37 and 300 share no factor, so this visits each of the 300 steps once in scrambled order.
    // The largest x is 299 * 0.00006, about 0.018.
    for (int i = 0; i < 300; ++i) pts.push_back(E(static_cast<float>((i * 37) % 300) * 0.00006f, 0));
    for (int i = 0; i < 50; ++i) pts.push_back(E(static_cast<float>(50 - i), static_cast<float>(i % 3)));
    auto sorted = pts;
    FSHelper::Sort(sorted);
    ASSERT_EQ(sorted.size(), pts.size());
    // Well-separated points come out in order: x, then y.
    std::vector<Engine::Vector2> far;
    // The threshold of 1 leaves out the tight cluster, whose inner order is not checked; for it
    // the test asks only that no point is lost.
    for (auto& p : sorted)
        if (p.x >= 1) far.push_back(p);
    for (size_t i = 1; i < far.size(); ++i) EXPECT_LE(FSHelper::positionComparer.Compare(far[i - 1], far[i]), 0);
    // The x values differ by less than the tolerance, so y decides: 0 against 5 gives -1. In the
    // next line y is within the tolerance too, and the result is 0.
    EXPECT_EQ(FSHelper::positionComparer.Compare(E(0, 0), E(0.00005f, 5)), -1);
    EXPECT_EQ(FSHelper::positionComparer.Compare(E(0, 0), E(0.00005f, 0.00005f)), 0);
    EXPECT_EQ(FSHelper::positionComparer.Compare(E(1, 0), E(0, 0)), 1);
}

TEST_F(Bodies, ClipOfTerrainByACraterGivesThePointWhereTheyOverlap) {
    auto terrain = Terrain();
    ASSERT_GE(terrain->FixtureList().size(), 2u);
    QnVector2 hit;
    // The arguments are the crater's x, y and radius, the target body, the start point and the
    // output. The crater spans y from 1 to 3 while the ground ends at 2.5 or lower, so just its
    // lower part overlaps.
    FSHelper::Clip(FP(7), FP(2), FP(1), terrain, V(0, 6), hit);
    EXPECT_NEAR(hit.x._floatValue, 7.0f, 0.6f);
    EXPECT_GT(hit.y._floatValue, 1.0f);
    EXPECT_LT(hit.y._floatValue, 2.5f);

    // Every overload reaches the same clipping.
    std::vector<Engine::Vector2> crater;
    // Twelve points 30 degrees apart around the same centre, so the outline overload has to agree
    // with the circle one to 0.001.
    for (int k = 0; k < 12; ++k) crater.push_back(E(7 + std::cos(k * 0.5235988f), 2 + std::sin(k * 0.5235988f)));
    QnVector2 hit2;
    FSHelper::Clip(crater, terrain, V(0, 6), hit2);
    EXPECT_NEAR(hit2.x._floatValue, hit.x._floatValue, 1e-3f);
    EXPECT_NEAR(hit2.y._floatValue, hit.y._floatValue, 1e-3f);
    QnVector2 hit3;
    // The four numbers are opposite corners of a box, (6.5, 1.5) and (7.5, 2.5), centred on the
    // crater.
    FSHelper::Clip(FP(6.5f), FP(1.5f), FP(7.5f), FP(2.5f), terrain, V(0, 6), hit3);
    EXPECT_NEAR(hit3.x._floatValue, 7.0f, 0.6f);

    // A shell body below the ground on the right of the start.
    auto shell = StaticBody(V(12, 1));
    shell->CreateFixture(Box(0.3f, 0.3f, 0, 0), FP(1));
    QnVector2 hit4;
    FSHelper::Clip(shell, terrain, hit4);
    EXPECT_NEAR(hit4.x._floatValue, 12.0f, 0.35f);
    QnVector2 hit5;
    // The shell has a single fixture, so clipping the body and clipping that fixture must match
    // exactly.
    FSHelper::Clip(shell->FixtureList()[0], terrain, hit5);
    EXPECT_EQ(hit5, hit4);
    QnVector2 miss(FP(1), FP(1));
    // Nothing overlaps at (50, 50), and a miss is reported by setting hit to the zero vector.
    FSHelper::Clip(FP(50), FP(50), FP(1), terrain, V(0, 6), miss);
    EXPECT_EQ(miss, V(0, 0));
}

TEST_F(Bodies, ClipAgainstACircleCutsNoWedge) {
    // A box inside the circle between its 330 and 360 degree rim points, near the rim.
    auto target = StaticBody(V(0, 0));
    target->CreateFixture(Box(0.1f, 0.1f, 1.6f, -0.35f), FP(1));
    auto circle = std::make_shared<CircleShape>(FP(2));
    QnVector2 hit;
    // If the centre point from GetPoints were part of the clip polygon, the outline would run from
    // the 330 degree point to the centre and back to the rim, cutting out the wedge that holds
    // this box. The expected hit is the box's own centre, so the box must survive whole.
    FSHelper::Clip(V(0, 0), FP(0), circle, target, V(-5, 0), hit);
    EXPECT_NEAR(hit.x._floatValue, 1.6f, 1e-3f);
    EXPECT_NEAR(hit.y._floatValue, -0.35f, 1e-3f);
    // GetPoints still ends with the centre (the scripts see it as before).
    EXPECT_EQ(FSHelper::GetPoints(V(0, 0), FP(0), circle).size(), 13u);
}

TEST_F(Bodies, SensorsEmptyListsAndMissingBodies) {
    auto sensors = StaticBody(V(0, 0));
    auto f = sensors->CreateFixture(Box(5, 5, 0, 0), FP(1));
    // The fixture covers the whole circle, so an overlap would be found if sensors were not
    // skipped.
    f->IsSensor(true);
    QnVector2 hit(FP(3), FP(3));
    FSHelper::Clip(FP(0), FP(0), FP(1), sensors, V(-5, 0), hit);
    EXPECT_EQ(hit, V(0, 0));
    // An empty fixture list and a null body are caller errors, unlike a real body that has no
    // fixtures, which simply gives no hit.
    EXPECT_THROW(FSHelper::Clip(std::vector<std::shared_ptr<Fixture>>{}, sensors, hit), std::invalid_argument);
    EXPECT_THROW(FSHelper::Clip(FP(0), FP(0), FP(1), nullptr, V(0, 0), hit), std::invalid_argument);
    auto bare = StaticBody(V(1, 1));
    FSHelper::Clip(bare, sensors, hit);  // no fixtures: nothing to clip
    EXPECT_EQ(hit, V(0, 0));
}

TEST(EberlyTools, SquareWithAHoleBecomesOneOutlineAndEightTriangles) {
    std::vector<QnVector2> shape = {V(0, 0), V(4, 0), V(4, 4), V(0, 4)};
    std::vector<QnVector2> hole = {V(1, 1), V(3, 1), V(3, 3), V(1, 3)};
    // CutHoleInShape prints a trace of its steps to stdout, and the expected text below is matched
    // exactly.
    testing::internal::CaptureStdout();
    auto outline = Vertices::CutHoleInShape(shape, hole);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "\nCutting hole into shape...\n"
              "Inserting hole at injection point (4.0, 4.0) (2) starting at hole vertex (3.0, 3.0) (2).\n"
              "Inserting vertex (3.0, 3.0) (2) after vertex (4.0, 4.0) (2).\n"
              "Inserting vertex (3.0, 1.0) (3) after vertex (3.0, 3.0) (2).\n"
              "Inserting vertex (1.0, 1.0) (0) after vertex (3.0, 1.0) (3).\n"
              "Inserting vertex (1.0, 3.0) (1) after vertex (1.0, 1.0) (0).\n"
              "Inserting vertex (3.0, 3.0) (2) after vertex (1.0, 3.0) (1).\n"
              "Inserting vertex (4.0, 4.0) (2) after vertex (3.0, 3.0) (2).\n");
    // The hole is joined to the outline by a bridge from (4, 4) to (3, 3), walked clockwise and
    // left over the same bridge. Both bridge ends appear twice, so 4 + 4 + 2 gives ten points.
    std::vector<QnVector2> expected = {V(0, 0), V(4, 0), V(4, 4), V(3, 3), V(3, 1), V(1, 1),
                                       V(1, 3), V(3, 3), V(4, 4), V(0, 4)};
    EXPECT_EQ(outline, expected);

    std::vector<QnVector2> verts;
    std::vector<int16_t> idx;
    Vertices::Triangulate(outline, WindingOrder::CounterClockwise, verts, idx);
    // An outline of n points gives n - 2 triangles: ten points make eight, which is 24 indexes.
    ASSERT_EQ(idx.size(), 24u);
    double sum = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        double a = TriangleArea(verts, idx[t], idx[t + 1], idx[t + 2]);
        EXPECT_GT(a, 0);
        sum += a;
    }
    // The square's 16 minus the hole's 4. With each area positive, a matching sum rules out gaps
    // hidden by flipped triangles.
    EXPECT_NEAR(sum, 12.0, 1e-5);

    std::vector<QnVector2> cwVerts;
    std::vector<int16_t> cwIdx;
    Vertices::Triangulate(outline, WindingOrder::Clockwise, cwVerts, cwIdx);
    ASSERT_EQ(cwIdx.size(), idx.size());
    for (size_t t = 0; t < idx.size(); t += 3) {
        // Asking for clockwise output keeps the same triangles and swaps the last two indexes of
        // each.
        EXPECT_EQ(cwIdx[t], idx[t]);
        EXPECT_EQ(cwIdx[t + 1], idx[t + 2]);
        EXPECT_EQ(cwIdx[t + 2], idx[t + 1]);
    }

    // A clockwise input comes out reversed (first vertex kept), and triangulates the same way.
    auto reversed = Vertices::ReverseWindingOrder(shape);
    EXPECT_EQ(reversed, (std::vector<QnVector2>{V(0, 0), V(0, 4), V(4, 4), V(4, 0)}));
    EXPECT_EQ(Vertices::DetermineWindingOrder(reversed), WindingOrder::Clockwise);
    EXPECT_EQ(Vertices::EnsureWindingOrder(shape, WindingOrder::CounterClockwise), shape);
    Vertices::Triangulate(reversed, WindingOrder::CounterClockwise, verts, idx);
    // The input is reversed again before clipping, so the returned vertices equal the original
    // square, and the indexes refer to that list, not to the argument.
    EXPECT_EQ(verts, shape);
    EXPECT_EQ(idx.size(), 6u);
}

TEST(EberlyTools, EarsRunningOutAndBadInput) {
    std::vector<QnVector2> verts;
    std::vector<int16_t> idx;
    Vertices::Triangulate({V(0, 0), V(1, 1), V(2, 2), V(3, 3)}, WindingOrder::CounterClockwise, verts, idx);
    EXPECT_TRUE(idx.empty());  // no ear in a straight line: no triangles
    Vertices::Triangulate({V(0, 0), V(1, 0)}, WindingOrder::CounterClockwise, verts, idx);
    EXPECT_TRUE(idx.empty());
    // Indexes are int16_t and stop at 32767, so 40000 points could not be numbered.
    EXPECT_THROW(Vertices::Triangulate(std::vector<QnVector2>(40000, V(0, 0)), WindingOrder::CounterClockwise, verts, idx),
                 std::invalid_argument);
    testing::internal::CaptureStdout();
    // The hole lies wholly outside the triangle, so it cannot be bridged to the outline; the next
    // call fails because two points are no outline.
    EXPECT_THROW(Vertices::CutHoleInShape({V(0, 0), V(1, 0), V(0, 1)}, {V(5, 5), V(6, 5), V(5, 6)}),
                 std::invalid_argument);
    EXPECT_THROW(Vertices::CutHoleInShape({V(0, 0), V(1, 0)}, {V(5, 5), V(6, 5), V(5, 6)}), std::invalid_argument);
    // The capture has to be ended even though its text is not needed, since gtest allows one
    // stdout capture at a time.
    testing::internal::GetCapturedStdout();
}

// The world manager's queries on a small scene, against hits worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/World.h"

using namespace Quendal;

namespace {

// Puts three bodies in a row on the x axis and asks the world manager for rays, areas, distances,
// overlaps and nearest targets, comparing ids and points with the geometry. A hit names its body
// by the id given to AddBody, so registration decides what a query can report. No test steps the
// world, so the bodies stay exactly where they were created.
class PhysicsQueriesTest : public ::testing::Test {
protected:
    // 1: solid unit box at (2, 0); 2: sensor unit box at (4, 0); 3: circle of radius 0.5 at (6, 0).
    void SetUp() override {
        m = std::make_shared<Physics2DWorldManager>();
        m->Gravity(QnVector2::zero);
        m->Init();
        box = Box(1, 2, 0);
        sensor = Box(2, 4, 0);
        sensor->FixtureList()[0]->IsSensor(true);
        BodyDef def;
        def.Position = QnVector2(FP(6), FP(0));
        circle = m->world->CreateBody(def);
        circle->CreateFixture(std::make_shared<CircleShape>(FP(0.5f)), FP::One);
        m->AddBody(circle, 3);
    }
    // Makes a unit box centred on (x, y). Id 0 leaves it unregistered, for tests that pass the
    // body directly or register it through AddNpc.
    std::shared_ptr<Body> Box(int id, float x, float y) {
        BodyDef def;
        def.Position = QnVector2(FP(x), FP(y));
        auto b = m->world->CreateBody(def);
        auto shape = std::make_shared<PolygonShape>();
        shape->SetAsBox(FP(0.5f), FP(0.5f));
        b->CreateFixture(shape, FP::One);
        if (id) m->AddBody(b, id);
        return b;
    }
    static QnVector2 V(float x, float y) { return QnVector2(FP(x), FP(y)); }

    std::shared_ptr<Physics2DWorldManager> m;
    std::shared_ptr<Body> box, sensor, circle;
};

TEST_F(PhysicsQueriesTest, RaysSeeOneKindOfFixtureAndANullRayAsksNothing) {
    // The first fixture Box2D reports ends the cast (not necessarily the nearest): a ray that
    // reaches only the box.
    auto hit = m->Raycast(V(0, 0), V(3, 0), FP(4), false);  // direction normalised
    // The ray ends at x = 4, short of the circle's near side at 5.5, and the sensor on the way
    // does not count for a solid query.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entityId, 1);
    // The near face is at 2 - 0.5 = 1.5, and its normal points back along the ray.
    EXPECT_NEAR(hit->point.x.AsFloat(), 1.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.x.AsFloat(), -1.0f, 1e-4f);
    hit = m->Raycast(V(0, 0), V(1, 0), FP(10), true);  // the solid box is skipped, not an end
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entityId, 2);
    EXPECT_FALSE(m->Raycast(V(0, 0), V(1, 0), FP(1), false));  // short of the box
    // A zero direction cannot be normalised and a zero length reaches nothing; both mean no hit.
    EXPECT_FALSE(m->Raycast(V(0, 0), V(0, 0), FP(10), false));
    EXPECT_FALSE(m->Raycast(V(0, 0), V(1, 0), FP(0), false));

    EXPECT_EQ(m->RaycastAll(V(0, 0), V(1, 0), FP(10), false), 2);
    std::vector<int> ids;
    for (auto& h : m->_result) ids.push_back(h->entityId);
    // The broad phase reports hits in no promised order, so the ids are sorted before comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    auto kept = m->_result[0];
    EXPECT_EQ(m->RaycastAll(V(0, 0), V(1, 0), FP(10), true), 1);  // the second call starts afresh
    EXPECT_EQ(m->_result[0]->entityId, 2);
    EXPECT_NE(m->_result[0], kept);  // not returned to the pool: not reused
    EXPECT_EQ(m->RaycastAll(V(0, 0), V(0, 0), FP(10), true), 0);
}

TEST_F(PhysicsQueriesTest, AreaQueriesTestBoxesOrTouches) {
    // All hits are gathered while the table is built and checked afterwards, so each must stay
    // intact through the later queries.
    struct Case {
        const char* what;
        std::shared_ptr<QnRaycastHit2D> hit;
        int id;  // 0: none
    };
    // The flat base lies on the local y = 0 and the tip points up, so the height given to
    // PolygonCast is that of the base: 0.45 is inside the circle of radius 0.5, 0.55 is clear of
    // it.
    PolygonShape tri(std::vector<QnVector2>{V(-0.3f, 0), V(0.3f, 0), V(0, 0.3f)});
    // The circle on the box top ends at 1 - 0.495 = 0.505, which is 0.005 above the face and
    // within the polygon's skin of 0.01. The one near the corner is about 0.495 from (2.5, 0.5),
    // well beyond its radius of 0.3.
    Case cases[] = {
        {"box over the solid box", m->BoxCast(V(-1, -1), V(1.6f, 1), false), 1},
        // Box2D's broad-phase boxes are 0.1 larger than the shapes.
        {"box short of the sensor", m->BoxCast(V(-1, -1), V(3.3f, 1), true), 0},
        {"box at the sensor's broad-phase box", m->BoxCast(V(-1, -1), V(3.45f, 1), true), 2},
        {"circle touching the box top", m->CircleCast(V(2, 1), FP(0.495f), false), 1},
        {"circle above the box", m->CircleCast(V(2, 1.6f), FP(0.5f), false), 0},
        {"circle at the sensor, solid only", m->CircleCast(V(4, 0), FP(0.2f), false), 0},
        {"triangle on the circle", m->PolygonCast(V(6, 0.45f), FP(0), tri, false), 3},
        {"triangle turned away", m->PolygonCast(V(6, 0.55f), FP(0), tri, false), 0},
        // The box's corner region: inside the broad-phase box, but not touching.
        {"circle near the box corner", m->CircleCast(V(2.85f, 0.85f), FP(0.3f), false), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit ? c.hit->entityId : 0, c.id) << c.what;
        // Area queries find a body, not a contact point, so the point stays zero.
        if (c.hit) {
            EXPECT_EQ(c.hit->point, QnVector2::zero) << c.what;
        }
    }
    // The circle spans x from 1.4 to 6.6 and so touches both solid bodies; the sensor at its
    // centre is left out.
    auto all = m->CircleCastAll(V(4, 0), FP(2.6f), false);
    std::vector<int> ids;
    for (auto& h : all) ids.push_back(h->entityId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    EXPECT_EQ(m->BoxCastAll(V(0, -1), V(7, 1), true).size(), 1u);
    EXPECT_EQ(m->PolygonCastAll(V(4, 0), FP(0), tri, true).size(), 1u);
}

TEST_F(PhysicsQueriesTest, DistancesCountBothSkins) {
    // 1.5 to the box face, less the point's and the polygon's skins of 0.01 each.
    EXPECT_NEAR(m->PointMinDistance(V(0, 0), *box, false).AsFloat(), 1.48f, 1e-4f);
    // The box has no sensor fixture, so nothing is measured and the largest value comes back,
    // which loses any search for a minimum.
    EXPECT_EQ(m->PointMinDistance(V(0, 0), *box, true), FP::MaxValue);
    DistanceOutput d = m->getClosestPoint(V(6, 3), *circle, false);
    // The circle's top is 2.5 away. Its radius is its real size, so just the point's skin of 0.01
    // comes off.
    EXPECT_NEAR(d.Distance.AsFloat(), 2.49f, 1e-4f);
    EXPECT_NEAR(d.PointB.y.AsFloat(), 0.5f, 1e-4f);
    EXPECT_NEAR(d.PointB.x.AsFloat(), 6.0f, 1e-4f);
}

TEST_F(PhysicsQueriesTest, OverlapUsesTheAbsoluteScaleSoAMirroredBodyOverlaps) {
    auto far = Box(0, 9, 5);
    auto a = Box(0, 0, 0);
    EXPECT_TRUE(m->TestOverlap(*a, *far, false, false));
    a->Scale(V(-1, 1));
    EXPECT_TRUE(m->TestOverlap(*a, *far, false, false));
    // At -1 the answer was the same as at 1; half the width is too little to reach the other body.
    a->Scale(V(0.5f, 1));
    EXPECT_FALSE(m->TestOverlap(*a, *far, false, false));
    far->IsActive(false);
    // The scale goes back to 1, which overlapped before, so the refusal comes from the inactive
    // body alone.
    a->Scale(V(1, 1));
    EXPECT_FALSE(m->TestOverlap(*a, *far, false, false));
    // The limit itself counts: 1 against 1 overlaps, 1.01 does not.
    EXPECT_TRUE(Physics2DWorldManager::TestOverlap(V(0, 0), V(1, 1), V(1, 0.5f)));
    EXPECT_FALSE(Physics2DWorldManager::TestOverlap(V(0, 0), V(1, 1), V(1.01f, 0.5f)));
}

TEST_F(PhysicsQueriesTest, ShapeCollideByFilterTypeAndTheBanishedBody) {
    CircleShape probe(FP(0.3f));
    // The probe at (2.7, 0) touches the box's face but does not hold its centre.
    Transform near(V(2.7f, 0), Rot(FP(0)));
    Transform onCentre(V(2, 0), Rot(FP(0)));
    // The box is solid: type 2 refuses it, while types 1 and 0 accept it.
    EXPECT_FALSE(m->ShapeCollide(probe, near, *box, 2, false));
    EXPECT_TRUE(m->ShapeCollide(probe, near, *box, 1, false));
    EXPECT_TRUE(m->ShapeCollide(probe, near, *box, 0, false));
    EXPECT_FALSE(m->ShapeCollide(probe, near, *box, 1, true));
    // The flag stays set to the end of the test. With type 0 a banished body is hit just when the
    // probe holds its centre; with type 1 touching is still enough, as the last check shows.
    box->IsBanish = true;
    EXPECT_FALSE(m->ShapeCollide(probe, near, *box, 0, false));
    EXPECT_TRUE(m->ShapeCollide(probe, onCentre, *box, 0, false));
    EXPECT_TRUE(m->ShapeCollide(probe, V(2.7f, 0), FP(90), *box, 1, false));

    // The first number read is the count, then come the ids. Each id gets one answer: itself when
    // hit, otherwise -1. Here 1 is hit, 99 is unknown and 3 is too far away.
    std::vector<int> in{3, 1, 99, 3}, out;
    size_t at = 0;
    m->ShapeCollides(probe, V(2.7f, 0), FP(0), 1, false, [&] { return in[at++]; }, [&](int v) { out.push_back(v); });
    EXPECT_EQ(out, (std::vector<int>{1, -1, -1}));
    in = {0};
    // A count of 0 must stop the reading there, since a second read would run past the end of the
    // list.
    at = 0;
    out.clear();
    m->ShapeCollides(probe, V(2.7f, 0), FP(0), 1, false, [&] { return in[at++]; }, [&](int v) { out.push_back(v); });
    EXPECT_TRUE(out.empty());
}

TEST_F(PhysicsQueriesTest, TheMeleeSearchTakesTheStrictlyNearestInMapOrder) {
    auto a = Box(0, 1, 0), b = Box(0, -1, 0), c = Box(0, 0, 3);
    m->AddNpc(a, 10, 1);
    m->AddNpc(b, 11, 1);  // as near as a: a, found first, stays
    m->AddNpc(c, 12, 2);
    NearAttackTarget t;
    m->FindNearAttackTarget(V(0, 0), FP(200), t);
    EXPECT_EQ(t.id, 10);
    EXPECT_EQ(t.Point, QnVector2::zero);

    m->NearAttackExcept(10, true);
    // Excluding an id twice stores it once, so the single removal further down clears it.
    m->NearAttackExcept(10, true);
    m->NearAttackExcept(11, true);
    m->FindNearAttackTarget(V(0, 0), FP(300), t);  // the surface of c is 2.5 (less skins) away
    EXPECT_EQ(t.id, 12);
    EXPECT_NEAR(t.Point.y.AsFloat(), 2.49f, 1e-4f);

    m->NearAttackExcept(12, true);
    m->FindNearAttackTarget(V(0, 0), FP(1000), t);
    // With every candidate excluded, the result of the previous search is overwritten, not left
    // standing.
    EXPECT_EQ(t.id, -1);
    EXPECT_EQ(t.Point, QnVector2::zero);
    m->NearAttackExcept(10, false);
    EXPECT_EQ(m->nearActtackExceptList, (std::vector<int>{11, 12}));
}

}  // namespace

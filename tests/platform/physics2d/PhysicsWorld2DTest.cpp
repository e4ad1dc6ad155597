// The engine's own 2D physics: simulation in the fixed step, layers and masks, contact
// dispatch after the step, and the queries.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/engine/Layers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/PolygonCollider.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

// Writes down each contact callback as a short string, "touch" for solid contacts and "sensor" for
// triggers, with + for begin and - for end. Tests compare the whole list, so a repeated or missing
// call shows as well as a wrong one.
class Listener final : public Behaviour, public ContactReceiver2D {
public:
    std::vector<std::string> heard;
    // Kept from the latest touch begin only; the other callbacks leave it alone.
    Vector2 lastNormal{0, 0};
    void OnTouchBegin2D(const Contact2D& c) override {
        heard.push_back("touch+" + c.other->name());
        lastNormal = c.normal;
    }
    void OnTouchEnd2D(const Contact2D& c) override { heard.push_back("touch-" + c.other->name()); }
    void OnSensorBegin2D(const Contact2D& c) override { heard.push_back("sensor+" + c.other->name()); }
    void OnSensorEnd2D(const Contact2D& c) override { heard.push_back("sensor-" + c.other->name()); }
};

// Makes an object with one box collider centred on the given point, so its faces lie half the size
// away. It has no body; tests that want it to move add one.
std::shared_ptr<BoxCollider> Box(const std::string& name, Vector2 at, Vector2 size, int layer = 0) {
    auto o = SceneObject::New(name);
    o->transform()->SetPosition({at.x, at.y, 0});
    o->SetLayer(layer);
    auto b = o->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
}

class PhysicsWorld2DTest : public ::testing::Test {
protected:
    LogCapture log;
    // Each frame lasts 0.02 s, which the first test shows to be one fixed step, so n frames are n
    // steps.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Loop::RunFrame(0.02f);
    }
    // Reduces hits to collider names in the order reported, so a test can check order and content
    // together.
    static std::vector<std::string> Names(const std::vector<LineHit2D>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->name());
        return out;
    }
};

// Follows a crate from free fall to sleep, then lifts it off again.
TEST_F(PhysicsWorld2DTest, ABodyFallsInTheFixedStepAndRestsOnTheGroundBothSidesHearingTheTouch) {
    auto ground = Box("ground", {0, 0}, {10, 1});
    auto groundEar = ground->sceneObject()->AddComponent<Listener>();
    auto crate = Box("crate", {0, 3}, {1, 1});
    auto body = crate->sceneObject()->AddComponent<Body2D>();
    auto crateEar = crate->sceneObject()->AddComponent<Listener>();

    Loop::RunFrame(0.02f);
    EXPECT_EQ(PhysicsWorld2D::stepCount(), 1);
    EXPECT_LT(crate->transform()->position().y, 3.0f);
    EXPECT_LT(body->velocity().y, 0.0f);

    // Three seconds, enough to land and fall asleep. The ground's top is at 0.5 and the crate is
    // half a unit from centre to base, so it rests at 1.0.
    Frames(150);
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.02f);
    // One entry after many steps in contact: begin is told once, not once per step.
    EXPECT_THAT(groundEar->heard, ElementsAre("touch+crate"));
    EXPECT_THAT(crateEar->heard, ElementsAre("touch+ground"));
    EXPECT_NEAR(crateEar->lastNormal.y, -1.0f, 1e-3f);  // from the crate towards the ground
    EXPECT_TRUE(body->IsAsleep());

    // Lifted by hand: it is placed where it was put, then the touch ends.
    crate->transform()->SetPosition({0, 5, 0});
    // The crate was asleep on the ground, so it is woken after being moved by hand.
    body->WakeUp();
    Frames(2);
    EXPECT_THAT(crateEar->heard, ElementsAre("touch+ground", "touch-ground"));
}

TEST_F(PhysicsWorld2DTest, CollidersTouchOnlyWhenEachMaskHasTheOthersLayer) {
    Layers::SetLayerName(8, "Crumb");
    auto ground = Box("ground", {0, 0}, {10, 1});
    auto crate = Box("crate", {0, 2}, {1, 1}, 8);
    crate->sceneObject()->AddComponent<Body2D>();
    // Clears only bit 8 in the ground's mask. The crate's own mask is untouched, so this shows
    // that a refusal from one side is enough.
    ground->SetCollisionMask(~(1 << 8));
    Frames(60);
    EXPECT_LT(crate->transform()->position().y, -1.0f);  // fell through

    // -1 has every bit set, so layer 8 is accepted again. The second crate lands at x = 3, still
    // over the ground, which spans -5 to 5.
    ground->SetCollisionMask(-1);
    auto crate2 = Box("crate2", {3, 2}, {1, 1}, 8);
    crate2->sceneObject()->AddComponent<Body2D>();
    Frames(60);
    EXPECT_NEAR(crate2->transform()->position().y, 1.0f, 0.02f);
}

// The boxes are created out of order along the line, so the sorted result cannot come from
// creation order.
TEST_F(PhysicsWorld2DTest, LineCastReportsNearestFirstWithinTheMaskUpToMaxHits) {
    Box("far", {6, 0}, {1, 1}, 8);
    Box("near", {2, 0}, {1, 1}, 8);
    Box("other layer", {3, 0}, {1, 1}, 9);
    Box("middle", {4, 0}, {1, 1}, 8);
    std::vector<LineHit2D> hits;

    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 0}, {10, 0}, 1 << 8, 10, hits), 3);
    EXPECT_THAT(Names(hits), ElementsAre("near", "middle", "far"));
    // The near box spans 1.5 to 2.5, so the line enters at x = 1.5 facing a normal of -1. That is
    // 1.5 of 10 units, a fraction of 0.15; the far box starts at 5.5.
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 0.15f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-4f);

    // With all layers allowed, the limit of 2 keeps the two nearest, and the box on layer 9 now
    // takes second place.
    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 0}, {10, 0}, -1, 2, hits), 2);
    EXPECT_THAT(Names(hits), ElementsAre("near", "other layer"));
    // Backwards, the far one comes first.
    EXPECT_EQ(PhysicsWorld2D::LineCast({10, 0}, {0, 0}, 1 << 8, 1, hits), 1);
    EXPECT_THAT(Names(hits), ElementsAre("far"));

    EXPECT_EQ(PhysicsWorld2D::LineCast({1, 0}, {1, 0}, -1, 10, hits), 0);  // no length: Box2D is not asked
    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 0}, {10, 0}, -1, 0, hits), 0);
    // The far hit from the cast before is gone, so a query that finds nothing also empties the
    // list.
    EXPECT_TRUE(hits.empty());
    // A coordinate that is not a number is an error, unlike a line with no length, which just
    // finds nothing.
    EXPECT_THROW(PhysicsWorld2D::LineCast({0, 0}, {NAN, 0}, -1, 1, hits), std::invalid_argument);
}

TEST_F(PhysicsWorld2DTest, CastRayTakesTheNearestThatPassesTheFilter) {
    auto sensor = Box("sensor", {2, 0}, {1, 1});
    sensor->SetIsTrigger(true);
    Box("wall", {5, 0}, {1, 1}, 3);
    LineHit2D hit;
    // The direction has length 2 on purpose: the reach is the separate argument 10. The default
    // filter lets triggers through, so the sensor in front is hit.
    ASSERT_TRUE(PhysicsWorld2D::CastRay({0, 0}, {2, 0}, 10, {}, hit));
    EXPECT_EQ(hit.collider->name(), "sensor");
    // The false in the filter leaves out triggers, and the ray goes on to the wall. Its face is at
    // 4.5, and the distance comes back in world units, not in multiples of the direction.
    ASSERT_TRUE(PhysicsWorld2D::CastRay({0, 0}, {2, 0}, 10, {-1, false}, hit));
    EXPECT_EQ(hit.collider->name(), "wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // The mask drops the wall's layer 3 and the flag drops the sensor, so nothing is left to hit.
    EXPECT_FALSE(PhysicsWorld2D::CastRay({0, 0}, {1, 0}, 10, {~(1 << 3), false}, hit));
    EXPECT_FALSE(PhysicsWorld2D::CastRay({0, 0}, {1, 0}, 4, {-1, false}, hit));  // too short
    EXPECT_FALSE(PhysicsWorld2D::CastRay({0, 0}, {0, 0}, 10, {}, hit));          // no direction
    EXPECT_FALSE(PhysicsWorld2D::CastRay({0, 0}, {1, 0}, 0, {}, hit));
}

TEST_F(PhysicsWorld2DTest, CircleOverlapsFindsShapesInCreationOrder) {
    auto ring = SceneObject::New("ring");
    ring->transform()->SetPosition({3, 0, 0});
    ring->AddComponent<CircleCollider>()->SetRadius(1);
    Box("box", {0, 0}, {1, 1});
    auto poly = SceneObject::New("poly")->AddComponent<PolygonCollider>();
    poly->SetPathCount(1);
    // A concave L in the object's space, placed around (0, -3).
    poly->SetPath(0, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    // Moves the L's corner from (0, 0) to (-1, -4). It now covers x from -1 to 1 and y from -4 to
    // -2, with the notch at x 0 to 1 and y -3 to -2.
    poly->SetOffset({-1, -4});
    std::vector<std::shared_ptr<Collider>> out;

    // The circle reaches from x = 0.35 to 2.15, past the box's edge at 0.5 and the ring's at 2.
    // Both edges are 0.75 from the centre, and the ring comes first because it was made first.
    EXPECT_EQ(PhysicsWorld2D::CircleOverlaps({1.25f, 0}, 0.9f, -1, out), 2);
    EXPECT_EQ(out[0]->name(), "ring");
    EXPECT_EQ(out[1]->name(), "box");
    // A convex hull around the L would cover this point, so finding nothing shows that the concave
    // outline is kept.
    EXPECT_EQ(PhysicsWorld2D::CircleOverlaps({0.5f, -2.5f}, 0.2f, -1, out), 0);  // in the L's notch
    EXPECT_EQ(PhysicsWorld2D::CircleOverlaps({-0.5f, -2.5f}, 0.2f, -1, out), 1);
    // The centre lies inside the box, yet a radius of 0 finds nothing.
    EXPECT_EQ(PhysicsWorld2D::CircleOverlaps({0, 0}, 0, -1, out), 0);
}

TEST_F(PhysicsWorld2DTest, ANonSimulatedBodyAndADisabledColliderTakeNoPart) {
    auto piece = Box("piece", {2, 0}, {1, 1});
    auto body = piece->sceneObject()->AddComponent<Body2D>();
    // Not simulating the body takes its collider out of the queries as well as out of the
    // simulation.
    body->SetSimulated(false);
    auto gone = Box("gone", {4, 0}, {1, 1});
    gone->SetEnabled(false);
    std::vector<LineHit2D> hits;
    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 0}, {10, 0}, -1, 10, hits), 0);
    Frames(10);
    EXPECT_FLOAT_EQ(piece->transform()->position().y, 0.0f);  // does not fall

    body->SetSimulated(true);
    gone->SetEnabled(true);
    // No frame runs between the switches and this cast, so queries must see both changes at once.
    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 0}, {10, 0}, -1, 10, hits), 2);
    Frames(10);
    EXPECT_LT(piece->transform()->position().y, 0.0f);
}

TEST_F(PhysicsWorld2DTest, SensorsAreToldBeginAndEndAndImpulsesChangeVelocityOnce) {
    // Without gravity the ball stays on the x axis and nothing but the impulse sets its speed.
    PhysicsWorld2D::SetGravity({0, 0});
    auto zone = Box("zone", {3, 0}, {1, 1});
    zone->SetIsTrigger(true);
    auto ear = zone->sceneObject()->AddComponent<Listener>();
    auto ball = SceneObject::New("ball");
    ball->AddComponent<CircleCollider>()->SetRadius(0.25f);
    auto body = ball->AddComponent<Body2D>();
    // Automatic mass is turned off so the mass of 2 counts: an impulse of 20 gives 20 / 2 = 10
    // units a second. It is applied at the ball's centre, so it does not make it spin.
    body->SetUseAutoMass(false);
    body->SetMass(2);
    body->ApplyImpulseAtPoint({20, 0}, {0, 0});
    Frames(1);
    EXPECT_NEAR(body->velocity().x, 10.0f, 1e-3f);
    Frames(50);  // 6 units to the right in 30 steps: through the zone
    // The ball, 0.25 in radius, overlaps the zone while its centre is between 2.25 and 3.75, and
    // hears of it once on each side.
    EXPECT_THAT(ear->heard, ElementsAre("sensor+ball", "sensor-ball"));
    // Still 10 after 51 steps, so the impulse was not applied again and the sensor did not slow
    // the ball.
    EXPECT_NEAR(body->velocity().x, 10.0f, 1e-3f);
}

TEST_F(PhysicsWorld2DTest, AReceiverMayDestroyObjectsAndAThrowIsLogged) {
    // Destroys the other object from inside the callback and then throws, so both must be survived
    // in one dispatch.
    class Breaker final : public Behaviour, public ContactReceiver2D {
    public:
        void OnTouchBegin2D(const Contact2D& c) override {
            Object::DestroyNow(c.other->sceneObject());
            throw std::runtime_error("breaker broke");
        }
    };
    auto ground = Box("ground", {0, 0}, {10, 1});
    ground->sceneObject()->AddComponent<Breaker>();
    // The crate starts with its base at 0.7, just 0.2 above the ground, so the touch comes well
    // within the 30 frames.
    auto crate = Box("crate", {0, 1.2f}, {1, 1});
    crate->sceneObject()->AddComponent<Body2D>();
    Frames(30);
    EXPECT_FALSE(crate->IsAlive());
    EXPECT_TRUE(log.Contains("breaker broke"));
    std::vector<LineHit2D> hits;
    // The line runs down through both places; a single hit means the crate's shape has left the
    // world and the ground still works.
    EXPECT_EQ(PhysicsWorld2D::LineCast({0, 5}, {0, -5}, -1, 10, hits), 1);
}

}  // namespace

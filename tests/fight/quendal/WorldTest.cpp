/*
 * Steps a 2D physics world through its manager and checks body motion, collision and trigger
 * events, changes made during a step, refused input and repeatability. The Fight fixture gives
 * each test a new manager and a recorder that copies every raised event into a list. A test makes
 * bodies, registers those that should report under an entity id, calls UpdateStep, which runs the
 * handlers while the world is stepping, and then reads the list. A lone solid pair reports once
 * from each side with the reporting entity as a, a sensor pair once with the sensor as a. The list
 * grows until a test clears it, so counts cover all steps since then. The seeded run at the end
 * builds managers of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/ConstraintHierarchy2D.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QnRandom.h"

using namespace Quendal;

namespace {

// The contact point is read out while the handler runs, so a later change to the shared record
// can't alter an event already stored.
struct Event {
    std::string name;
    int a, b;
    QnVector2 point;
};

// Takes half extents. Box(50, 0.5f) at y = 0 is a ground whose top lies at 0.5, and Box(0.5f,
// 0.5f) at y = 1 has its bottom at 0.5, so the two touch from the first step. Many tests below
// rely on these numbers.
std::shared_ptr<PolygonShape> Box(float hx, float hy) {
    auto s = std::make_shared<PolygonShape>();
    s->SetAsBox(FP(hx), FP(hy));
    return s;
}

class Fight : public ::testing::Test {
protected:
    // With gravity -10 and a step of 0.04, a free body gains -0.4 of vertical speed per step; the
    // expected values below follow from this.
    void SetUp() override {
        m = std::make_shared<Physics2DWorldManager>();
        m->Gravity(QnVector2(FP(0), FP(-10)));
        m->LockedTimeStep(FP(0.04f));
        m->Init();
        m->OnCollisionDetected.Add([this](const std::string& n, int a, int b, const std::shared_ptr<QnCollision2D>& r) {
            QnVector2 p;
            r->GetContactPoint(0, p);
            events.push_back({n, a, b, p});
        });
    }

    // Creates the body in the world but doesn't register it: without AddBody it has no entity id.
    // At the default density of 1 the mass equals the area, so Box(0.5f, 0.5f) weighs 1.
    std::shared_ptr<Body> Make(BodyType type, float x, float y, const std::shared_ptr<Shape>& shape,
                               bool sensor = false, float density = 1.0f) {
        BodyDef def;
        def.BodyType = type;
        def.Position = QnVector2(FP(x), FP(y));
        auto body = m->GetWorld()->CreateBody(def);
        FixtureDef fd;
        fd.Shape = shape;
        fd.Density = FP(density);
        fd.IsSensor = sensor;
        body->CreateFixture(fd);
        return body;
    }

    // Counts from the last events.clear() on, over all entities, so a solid pair that enters once
    // counts as 2.
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e.name == name;
        return n;
    }

    std::shared_ptr<Physics2DWorldManager> m;
    std::vector<Event> events;
};

}  // namespace

TEST_F(Fight, PerBodyGravityWindIgnoreAndHover) {
    // The x part of gravity acts as wind and is multiplied by the body's WindScale: 2 * 0.5 gives
    // the expected 1, while y stays at -10.
    m->GetWorld()->Gravity(QnVector2(FP(2), FP(-10)));
    struct Case {
        const char* name;
        bool ignore, hover, force;
        // Expected acceleration, compared with the velocity change divided by the time step.
        float ex, ey;
    } cases[] = {
        {"wind and gravity", false, false, false, 1.0f, -10.0f},
        {"IgnoreGravity", true, false, false, 0.0f, 0.0f},
        {"IsHover with a force", false, true, true, 0.0f, 0.0f},
    };
    for (auto& c : cases) {
        auto body = Make(BodyType::Dynamic, 0, 100, Box(0.5f, 0.5f));
        body->WindScale(FP(0.5f));
        body->IgnoreGravity(c.ignore);
        body->IsHover(c.hover);
        // The start is not at rest, so a body that lost its velocity instead of keeping it would
        // show as well.
        body->LinearVelocity(QnVector2(FP(1), FP(1)));
        if (c.force) body->ApplyForceToCenter(QnVector2(FP(100), FP(100)));
        m->UpdateStep();
        QnVector2 dv = body->LinearVelocity() - QnVector2(FP(1), FP(1));
        EXPECT_NEAR(dv.x._floatValue / 0.04f, c.ex, 1e-3f) << c.name;
        EXPECT_NEAR(dv.y._floatValue / 0.04f, c.ey, 1e-3f) << c.name;
        // The force is dropped after the step even where hovering kept it from acting.
        EXPECT_EQ(body->Force(), QnVector2::zero) << c.name;
        // Each case starts its body at the same place, so the previous one has to go or the two
        // would overlap.
        m->RemoveBody(body);
    }
}

// Forces act in the next step only: those given before it and those given by its handlers are
// gone after it, on every body that had one; a sleeping body takes none.
TEST_F(Fight, ForcesLastOneStepWhoeverGaveThem) {
    // Without gravity, a change in velocity can come only from the forces given here and from
    // contacts.
    m->GetWorld()->Gravity(QnVector2(FP(0), FP(0)));
    auto pushed = Make(BodyType::Dynamic, 0, 100, Box(0.5f, 0.5f));
    auto turned = Make(BodyType::Dynamic, 10, 100, Box(0.5f, 0.5f));
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto faller = Make(BodyType::Dynamic, 0, 1.2f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(faller, 2);
    float mass = pushed->Mass()._floatValue;
    // A force of mass * 10 gives an acceleration of 10, so one step of 0.04 adds 0.4.
    pushed->ApplyForceToCenter(QnVector2(FP(mass * 10), FP(0)));
    turned->ApplyTorque(FP(5));
    m->UpdateStep();
    EXPECT_NEAR(pushed->LinearVelocity().x._floatValue, 0.4f, 1e-5f);  // a = 10 for one step
    float spin = turned->AngularVelocity()._floatValue;
    EXPECT_GT(spin, 0.0f);
    EXPECT_EQ(pushed->Force(), QnVector2::zero);
    EXPECT_EQ(turned->Torque(), FP::Zero);

    // Given inside a contact handler: dropped after the step, as every force is.
    faller->LinearVelocity(QnVector2(FP(0), FP(-5)));
    m->OnCollisionDetected.Add([&](const std::string& n, int a, int, const std::shared_ptr<QnCollision2D>&) {
        if (n == "OnSyncedCollisionEnter" && a == 2) {
            faller->ApplyForceToCenter(QnVector2(FP(1000), FP(0)));
            // This body takes no part in the contact and isn't registered, which shows that the
            // clearing after the step isn't limited to the touching bodies.
            pushed->ApplyForceToCenter(QnVector2(FP(1000), FP(0)));
        }
    });
    for (int i = 0; i < 3 && Count("OnSyncedCollisionEnter") == 0; ++i) m->UpdateStep();
    ASSERT_GT(Count("OnSyncedCollisionEnter"), 0);
    EXPECT_EQ(faller->Force(), QnVector2::zero);
    EXPECT_EQ(pushed->Force(), QnVector2::zero);
    m->UpdateStep();
    // Had the 1000 been kept, it would have added 1000 * 0.04 = 40 to this speed.
    EXPECT_NEAR(pushed->LinearVelocity().x._floatValue, 0.4f, 1e-5f);  // no force reached it
    EXPECT_FLOAT_EQ(turned->AngularVelocity()._floatValue, spin);

    // A sleeping body: the solver takes no force, and none is kept for later.
    auto sleeper = Make(BodyType::Dynamic, 30, 100, Box(0.5f, 0.5f));
    sleeper->IsAwake(false);
    // Passing false gives the force without waking the body.
    sleeper->ApplyForceToCenter(QnVector2(FP(100), FP(0)), false);
    m->UpdateStep();
    EXPECT_FALSE(sleeper->IsAwake());
    EXPECT_EQ(sleeper->LinearVelocity(), QnVector2::zero);
    EXPECT_EQ(sleeper->Force(), QnVector2::zero);
}

// Trigger stays are reported whichever way a world got its sensor fixtures, and while any is left.
TEST_F(Fight, TriggerStaysWhereverTheSensorsCameFrom) {
    auto box = Make(BodyType::Dynamic, 0, 0, Box(0.5f, 0.5f));
    box->IgnoreGravity(true);
    auto first = Make(BodyType::Static, 0, 0, Box(2, 2), true);
    auto second = Make(BodyType::Static, 0, 0, Box(3, 3), true);
    m->AddBody(box, 1);
    m->AddBody(first, 10);
    m->AddBody(second, 20);
    // The stay is asked for by the box's id, yet the events counted below carry the sensor's id as
    // a; one registered side is enough.
    m->AddSensorStay(1);
    // Each call moves the world on by one step and counts that step's stays for the given sensor,
    // so the order of the calls matters.
    auto staysOf = [&](int sensor) {
        events.clear();
        m->UpdateStep();
        int n = 0;
        for (auto& e : events) n += e.name == "OnSyncedTriggerStay" && e.a == sensor;
        return n;
    };
    m->UpdateStep();  // the enters
    EXPECT_EQ(staysOf(10), 1);
    EXPECT_EQ(staysOf(20), 1);

    m->RemoveBody(first);  // one sensor left
    EXPECT_EQ(staysOf(20), 1);

    auto fixture = second->FixtureList()[0];
    // Switched off and on again with no step in between, the fixture must go on reporting stays
    // without a step spent on a new enter.
    fixture->IsSensor(false);
    fixture->IsSensor(true);
    EXPECT_EQ(staysOf(20), 1);

    // The sensor fixture replaced by a new one (and a solid one made a sensor): still reported.
    second->DestroyFixture(fixture);
    // No registered sensor overlaps the box now, so the count falls to 0 before the replacement is
    // made.
    EXPECT_EQ(staysOf(20), 0);
    FixtureDef fd;
    fd.Shape = Box(3, 3);
    fd.IsSensor = true;
    second->CreateFixture(fd);
    m->UpdateStep();  // its enter
    EXPECT_EQ(staysOf(20), 1);
    auto third = Make(BodyType::Static, 0, 0, Box(2.5f, 2.5f));
    m->AddBody(third, 30);
    // The fixture was created and registered as a solid one; it becomes a sensor before any step
    // has seen it touch the box.
    third->FixtureList()[0]->IsSensor(true);
    second->DestroyFixture(second->FixtureList()[0]);  // only the one made a sensor is left
    m->UpdateStep();  // its enter
    EXPECT_EQ(staysOf(30), 1);
}

TEST_F(Fight, FastBodiesMoveUpToTenUnitsPerStepKeepingTheirSpeed) {
    m->GetWorld()->Gravity(QnVector2::zero);
    auto slow = Make(BodyType::Dynamic, 0, 0, Box(0.1f, 0.1f));
    // 100 * 0.04 = 4 units in one step. The world splits such a step into several sub-steps, and
    // the body must still cover the whole distance.
    slow->LinearVelocity(QnVector2(FP(100), FP(0)));
    m->UpdateStep();
    EXPECT_NEAR(slow->Position().x._floatValue, 4.0f, 1e-4f);
    EXPECT_NEAR(slow->LinearVelocity().x._floatValue, 100.0f, 1e-3f);
    EXPECT_GT(m->GetWorld()->LastSubStepCount(), 1);
    m->RemoveBody(slow);

    auto fast = Make(BodyType::Dynamic, 0, 0, Box(0.1f, 0.1f));
    // 300 * 0.04 would be 12 units, but a step moves a body by at most 10. The second step shows
    // that the speed itself isn't cut: another 10 units need at least 250 of it.
    fast->LinearVelocity(QnVector2(FP(300), FP(0)));
    m->UpdateStep();
    EXPECT_NEAR(fast->Position().x._floatValue, 10.0f, 1e-3f);
    m->UpdateStep();
    EXPECT_NEAR(fast->Position().x._floatValue, 20.0f, 1e-3f);

    // With just a body at rest left, the next step needs a single sub-step again; the split
    // follows the bodies present, not the steps before.
    auto resting = Make(BodyType::Dynamic, 50, 0, Box(0.1f, 0.1f));
    m->RemoveBody(fast);
    m->UpdateStep();
    EXPECT_EQ(m->GetWorld()->LastSubStepCount(), 1);
}

TEST_F(Fight, SolidContactEnterStayAndExit) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    // Asked for entity 2 alone, but both sides of the pair then report their stay.
    m->AddCollisionStay(2);
    for (int i = 0; i < 3; ++i) m->UpdateStep();
    // The first step gives two enters and the next two steps give two stays each: 2 + 4 = 6
    // events.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events[0].name, "OnSyncedCollisionEnter");
    EXPECT_EQ(events[1].name, "OnSyncedCollisionEnter");
    EXPECT_EQ(events[0].a, 1);
    EXPECT_EQ(events[0].b, 2);
    EXPECT_EQ(events[1].a, 2);
    EXPECT_EQ(events[1].b, 1);
    // The point lies on the ground's top edge, where the two boxes meet.
    EXPECT_NEAR(events[0].point.y._floatValue, 0.5f, 0.05f);
    EXPECT_EQ(Count("OnSyncedCollisionStay"), 4);

    m->RemoveCollisionStay(2);
    events.clear();
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedCollisionStay"), 0);

    // Lifted well clear of the ground, the pair separates in the next step. Both sides report the
    // exit, although no stay is registered any more.
    box->SetTransform(QnVector2(FP(0), FP(20)), FP(0));
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedCollisionExit"), 2);
}

// The contact path keeps the registration and the last record on the fixtures; every change of
// the maps reaches the next event.
TEST_F(Fight, RegistrationAndStayChangesReachTheNextEvents) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    m->AddCollisionStay(2);
    std::vector<std::pair<int, int>> recordIds;  // of each stay's record
    m->OnCollisionDetected.Add([&](const std::string& n, int, int, const std::shared_ptr<QnCollision2D>& r) {
        if (n == "OnSyncedCollisionStay") recordIds.emplace_back(r->entityAId, r->entityBId);
    });
    // The first step raises the enters and the second the first stays; from here on each step is a
    // plain stay step.
    m->UpdateStep();
    m->UpdateStep();
    // Applies one change between two steps and returns the (a, b) pairs of the stays in the step
    // after it. The lists are cleared after the change and before the step, so nothing older is
    // counted.
    auto staysAfter = [&](auto change) {
        change();
        events.clear();
        recordIds.clear();
        m->UpdateStep();
        std::vector<std::pair<int, int>> stays;
        for (auto& e : events)
            if (e.name == "OnSyncedCollisionStay") stays.emplace_back(e.a, e.b);
        EXPECT_EQ(recordIds, stays);  // the record carries the ids of the event
        return stays;
    };
    using Stays = std::vector<std::pair<int, int>>;
    EXPECT_EQ(staysAfter([] {}), (Stays{{1, 2}, {2, 1}}));
    EXPECT_EQ(staysAfter([&] { m->ReuseBody(box, 7); }), Stays{});  // 7 has no stays
    // The bodies never stopped touching, so the stays come back without a new enter.
    EXPECT_EQ(staysAfter([&] { m->AddCollisionStay(7); }), (Stays{{1, 7}, {7, 1}}));
    // The contact itself goes on, but a body without an entity id reports nothing, and its partner
    // doesn't report it either.
    EXPECT_EQ(staysAfter([&] { m->RemoveEntityByBody(box); }), Stays{});
    // Stay requests belong to the id and not to the body: the one made for 2 at the start still
    // holds when the box returns under that id.
    EXPECT_EQ(staysAfter([&] { m->AddBody(box, 2); }), (Stays{{1, 2}, {2, 1}}));
    EXPECT_EQ(staysAfter([&] { m->RemoveCollisionStay(2); }), Stays{});
    // Either side's request will do: this time it is the ground's, and both directions are
    // reported as before.
    EXPECT_EQ(staysAfter([&] { m->AddCollisionStay(1); }), (Stays{{1, 2}, {2, 1}}));
    // A fixture made after the body was registered is known by its body.
    FixtureDef fd;
    // Wider than the first fixture but just as high, so both of them rest on the ground.
    fd.Shape = Box(0.6f, 0.5f);
    fd.Density = FP(1);
    box->CreateFixture(fd);
    m->UpdateStep();  // its enter
    auto stays = staysAfter([] {});
    EXPECT_EQ(std::count(stays.begin(), stays.end(), std::make_pair(2, 1)), 2);  // one per fixture of the box
}

// The same for the sensor stays.
TEST_F(Fight, SensorStayChangesReachTheNextEvents) {
    auto sensor = Make(BodyType::Static, 0, 0, Box(2, 2), true);
    auto box = Make(BodyType::Dynamic, 0, 0, Box(0.5f, 0.5f));
    box->IgnoreGravity(true);
    m->AddBody(sensor, 10);
    m->AddBody(box, 20);
    m->UpdateStep();  // the enter
    // Counts the stays of the single step that follows the change. A sensor pair reports once per
    // step, so the results are 0 or 1.
    auto staysAfter = [&](auto change) {
        change();
        events.clear();
        m->UpdateStep();
        return Count("OnSyncedTriggerStay");
    };
    EXPECT_EQ(staysAfter([] {}), 0);
    EXPECT_EQ(staysAfter([&] { m->AddSensorStay(20); }), 1);
    EXPECT_EQ(staysAfter([&] { m->RemoveSensorStay(20); }), 0);
    EXPECT_EQ(staysAfter([&] { m->AddSensorStay(10); }), 1);
    // The request was made for id 10; once the sensor goes by 11 it no longer applies.
    EXPECT_EQ(staysAfter([&] { m->ReuseBody(sensor, 11); }), 0);
}

// Each record handed out is the one collisionInfo holds for the pair, also when bodies are
// removed and new ones meet the same partners.
TEST_F(Fight, EveryRecordHandedOutIsThePairsOwnThroughRemovals) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    m->AddBody(ground, 1);
    m->AddCollisionStay(1);
    // Counted rather than asserted inside the handler, so the many checks end in one result below.
    int checked = 0, wrong = 0;
    m->OnCollisionDetected.Add([&](const std::string& n, int, int, const std::shared_ptr<QnCollision2D>& r) {
        if (n == "OnSyncedCollisionExit") return;  // no contact: the record keeps its handles
        // collisionInfo is a map of maps: the first key is the record's fixtureA, the second its
        // fixtureB, and the value the shared record.
        auto* inner = m->collisionInfo.Find(r->fixtureA);
        auto* held = inner ? inner->Find(r->fixtureB) : nullptr;
        ++checked;
        // Compares the pointers, since an equal copy would not do, and checks that the fixtures
        // still belong to the bodies the record names.
        if (!held || held->get() != r.get() || r->fixtureA->Body() != r->bodyA || r->fixtureB->Body() != r->bodyB)
            ++wrong;
    });
    // Every round removes its boxes and makes new ones on the same spots. New fixtures may get the
    // memory of removed ones, so anything still held from an earlier round would show up as a
    // wrong record.
    for (int round = 0; round < 12; ++round) {
        std::vector<std::shared_ptr<Body>> boxes;
        for (int i = 0; i < 4; ++i) {
            // The boxes stand 2 apart and are 1 wide, so they touch the ground but not each other.
            boxes.push_back(Make(BodyType::Dynamic, -3.0f + 2.0f * i, 1.0f, Box(0.5f, 0.5f)));
            m->AddBody(boxes.back(), 100 + round * 10 + i);
        }
        for (int s = 0; s < 3; ++s) m->UpdateStep();
        for (auto& b : boxes) m->RemoveBody(b);
    }
    // Guards against passing because hardly any event reached the handler.
    EXPECT_GT(checked, 100);
    EXPECT_EQ(wrong, 0);
    // The ground's fixture has no records left.
    m->collisionInfo.ForEach([](const std::shared_ptr<Fixture>&, const auto& inner) { EXPECT_EQ(inner.Count(), 0u); });
}

// A handler asking for another step is refused before the step's state is touched: the step
// under way goes on with its report marks and counts once.
TEST_F(Fight, AStepAskedForInsideAStepIsRefusedAndLeavesItAlone) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto left = Make(BodyType::Dynamic, -2, 1.0f, Box(0.5f, 0.5f));
    auto right = Make(BodyType::Dynamic, 2, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(left, 2);
    m->AddBody(right, 3);
    m->AddCollisionStay(1);
    m->UpdateStep();
    m->UpdateStep();
    // Holds the message of the refused call and also tells the handler that it has asked once
    // already.
    std::string refusal;
    m->OnCollisionDetected.Add([&](const std::string& n, int a, int, const std::shared_ptr<QnCollision2D>&) {
        // Acts at the ground's own stay, while this step's reports are still going on, so harm
        // done to the report marks would change the count at the end.
        if (n != "OnSyncedCollisionStay" || a != 1 || !refusal.empty()) return;
        try {
            m->UpdateStep();
        } catch (const std::logic_error& e) {
            refusal = e.what();
        }
    });
    events.clear();
    int steps = m->StepCount;
    m->UpdateStep();
    EXPECT_EQ(refusal, "Step: the world is already stepping");
    // The refused call must not add to the count: one step completed, one counted.
    EXPECT_EQ(m->StepCount, steps + 1);
    int groundStays = 0;
    for (auto& e : events) groundStays += e.name == "OnSyncedCollisionStay" && e.a == 1;
    EXPECT_EQ(groundStays, 1);  // the ground touches both boxes and reports once
}

TEST_F(Fight, OneFixtureReportsEnterOncePerStepToItsFirstPartner) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    // At -0.6 and 0.6 with a width of 1 the boxes leave a gap of 0.2, so both touch the ground
    // without touching each other.
    auto left = Make(BodyType::Dynamic, -0.6f, 1.0f, Box(0.5f, 0.5f));
    auto right = Make(BodyType::Dynamic, 0.6f, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(left, 2);
    m->AddBody(right, 3);
    m->UpdateStep();
    int groundEnters = 0;
    for (auto& e : events) groundEnters += e.name == "OnSyncedCollisionEnter" && e.a == 1;
    // The ground's single fixture meets both boxes in the same step but reports one enter, while
    // each box reports its own.
    EXPECT_EQ(groundEnters, 1);
    int partnerEnters = 0;
    for (auto& e : events) partnerEnters += e.name == "OnSyncedCollisionEnter" && (e.a == 2 || e.a == 3);
    EXPECT_EQ(partnerEnters, 2);
}

TEST_F(Fight, SensorEventsPutTheSensorFirstWithAZeroPoint) {
    auto sensor = Make(BodyType::Static, 0, 0, Box(2, 2), true);
    auto box = Make(BodyType::Dynamic, 0, 0, Box(0.5f, 0.5f));
    // Lies inside the sensor but never gets an entity id.
    auto stranger = Make(BodyType::Dynamic, 1, 0, Box(0.2f, 0.2f));
    m->AddBody(sensor, 10);
    m->AddBody(box, 20);
    m->AddSensorStay(10);
    box->IgnoreGravity(true);
    stranger->IgnoreGravity(true);
    m->UpdateStep();
    ASSERT_EQ(events.size(), 1u);  // the unregistered body raises nothing
    EXPECT_EQ(events[0].name, "OnSyncedTriggerEnter");
    EXPECT_EQ(events[0].a, 10);
    EXPECT_EQ(events[0].b, 20);
    EXPECT_EQ(events[0].point, QnVector2::zero);
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedTriggerStay"), 1);
    box->SetTransform(QnVector2(FP(10), FP(0)), FP(0));
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedTriggerExit"), 1);
    // An id of 0 stands for a body that isn't registered.
    EXPECT_EQ(m->GetEntityId(stranger), 0);
}

TEST_F(Fight, RemovalInAHandlerIsDeferredAndPurgesRecords) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    bool ignoredMove = false;
    m->OnCollisionDetected.Add([&](const std::string& n, int a, int, const std::shared_ptr<QnCollision2D>&) {
        if (n != "OnSyncedCollisionEnter" || a != 2) return;
        QnVector2 before = box->Position();
        // Inside a step this call has no effect at all, unlike SetTransform, whose change is kept
        // and applied once the step is over.
        box->SetPosAngleScale(QnVector2(FP(30), FP(30)), FP(0), QnVector2::one);
        ignoredMove = box->Position() == before;
        // The box is still part of the step under way, so it is destroyed when that step ends and
        // not here.
        m->RemoveBody(box);
        EXPECT_FALSE(box->IsDisposed());  // still alive inside the step
    });
    m->UpdateStep();
    EXPECT_TRUE(ignoredMove);
    // The test's own shared_ptr keeps the object readable after the world has disposed of it,
    // which the checks below use.
    EXPECT_TRUE(box->IsDisposed());
    EXPECT_EQ(m->GetBody(2), box);  // the map keeps the disposed body
    EXPECT_EQ(m->GetEntityId(box), 0);
    EXPECT_NEAR(box->Position().y._floatValue, 1.0f, 0.1f);  // last state
    bool referencesBox = false;
    // Both levels are searched, because the box's fixture could be the outer key of a pair or the
    // inner one.
    m->collisionInfo.ForEach([&](const std::shared_ptr<Fixture>& f, const auto& inner) {
        if (f->Body() == box) referencesBox = true;
        inner.ForEach([&](const std::shared_ptr<Fixture>& g, const auto&) {
            if (g->Body() == box) referencesBox = true;
        });
    });
    EXPECT_FALSE(referencesBox);
    // One more step, to show that the world runs on without the removed box.
    m->UpdateStep();
}

TEST_F(Fight, AnErrorInAHandlerSurfacesAfterTheStepCompletes) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    int calls = 0;
    // The touching pair raises two enters, so this throws twice within one step.
    m->OnCollisionDetected.Add([&](const std::string&, int, int, const std::shared_ptr<QnCollision2D>&) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    try {
        m->UpdateStep();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler failed");
    }
    EXPECT_EQ(calls, 2);  // the step went on after the first failure
    // An error that left the world locked would make the step further down fail.
    EXPECT_FALSE(m->GetWorld()->IsLocked());
    EXPECT_EQ(m->StepCount, 1);
    // Removes the fixture's own recorder along with the throwing handler.
    m->OnCollisionDetected.Clear();
    m->UpdateStep();
    EXPECT_EQ(m->StepCount, 2);
}

TEST_F(Fight, BadInputIsRefusedWithClearErrors) {
    auto body = Make(BodyType::Dynamic, 0, 0, Box(0.5f, 0.5f));
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two points are 0.001 apart, below the least distance of 0.005 named in the
    // message.
    std::vector<QnVector2> close{QnVector2(FP(0), FP(0)), QnVector2(FP(0.001f), FP(0)), QnVector2(FP(1), FP(0))};
    // Each case pairs a call that has to throw with a piece of text its message must contain, so
    // the rest of the wording is free to change.
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"2-point polygon", [] { PolygonShape p({QnVector2::zero, QnVector2::one}); }, "at least 3"},
        {"collinear polygon",
         [] { PolygonShape p({QnVector2::zero, QnVector2::one, QnVector2(FP(2), FP(2))}); }, "collinear"},
        {"33-point polygon", [] { PolygonShape p(std::vector<QnVector2>(33, QnVector2::one)); }, "more than 32"},
        {"chain points too close", [&] { ChainShape c; c.CreateChain(close); }, "0.005"},
        {"NaN position", [&] { body->Position(QnVector2(FP(nan), FP(0))); }, "finite"},
        {"infinite velocity",
         [&] { body->LinearVelocity(QnVector2(FP(std::numeric_limits<float>::infinity()), FP(0))); }, "finite"},
        {"zero scale", [&] { body->Scale(QnVector2(FP(0), FP(1))); }, "must not be 0"},
        {"negative damping", [&] { body->LinearDamping(FP(-1)); }, "negative"},
        {"zero-length ray",
         [&] {
             RayCastOutput out;
             RayCastInput in;
             // Both ends are the same point, so the ray has no direction.
             in.P1 = in.P2 = QnVector2::one;
             body->FixtureList()[0]->RayCast(out, in);
         },
         "distinct"},
        {"NaN time step", [&] { m->GetWorld()->Step(FP(nan)); }, "finite"},
        {"circle of radius 0", [&] { body->CreateFixture(std::make_shared<CircleShape>(FP(0))); }, "radius"},
        {"inertia below the centre offset",
         [&] {
             // Mass 1 with its centre 10 away from the origin already accounts for an inertia of 1
             // * 10 * 10 = 100. An inertia of 1 about the origin would leave -99 about the centre.
             MassData d{FP(1), QnVector2(FP(10), FP(0)), FP(1)};
             body->SetMassData(d);
         },
         "inertia"},
    };
    for (auto& c : cases) {
        try {
            c.run();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // The scale refused above must not have been stored in part.
    EXPECT_EQ(body->Scale(), QnVector2::one);
    m->UpdateStep();  // the world is intact
    EXPECT_TRUE(std::isfinite(body->Position().y._floatValue));
}

TEST_F(Fight, StructuralChangesDuringAStep) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    std::string createError;
    m->OnCollisionDetected.Add([&](const std::string&, int, int, const std::shared_ptr<QnCollision2D>&) {
        // Creating a body during a step throws. The error is caught here, as it would otherwise
        // surface from UpdateStep.
        try {
            m->GetWorld()->CreateBody();
        } catch (const std::logic_error& e) {
            createError = e.what();
        }
        box->SetTransform(QnVector2(FP(5), FP(5)), FP(0));  // applied right after the step
        // A scale is an absolute value. The handler runs for both enters, yet the result is 2 and
        // not 4.
        box->Scale(QnVector2(FP(2), FP(2)));
    });
    m->UpdateStep();
    EXPECT_NE(createError.find("stepping"), std::string::npos);
    EXPECT_NEAR(box->Position().x._floatValue, 5.0f, 1e-5f);
    auto& poly = static_cast<PolygonShape&>(*box->FixtureList()[0]->Shape());
    // The fixture's own points are rescaled: the corner at 0.5 moves to 0.5 * 2 = 1.
    EXPECT_NEAR(poly.Vertices[2].x._floatValue, 1.0f, 1e-5f);
    EXPECT_NEAR(poly.Vertices[2].y._floatValue, 1.0f, 1e-5f);
}

TEST_F(Fight, PolygonAboveEightPointsIsSplitAndActsAsOneFixture) {
    std::vector<QnVector2> ring;
    // Twelve points on a circle of radius 1, 30 degrees apart, counter-clockwise.
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 2.0f * 3.14159265f / 12.0f;
        ring.emplace_back(FP(std::cos(a)), FP(std::sin(a)));
    }
    auto shape = std::make_shared<PolygonShape>(ring);
    ASSERT_EQ(shape->Count(), 12);
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    // The lowest point is at 1.6 - 1 = 0.6, so the wheel starts 0.1 above the ground.
    auto wheel = Make(BodyType::Dynamic, 0, 1.6f, shape);
    EXPECT_EQ(wheel->FixtureList().size(), 1u);
    // One fixture for the caller, two convex pieces for the solver.
    EXPECT_EQ(wheel->FixtureList()[0]->_solverParts().size(), 2u);
    // The area of a regular 12-gon of radius 1 is 0.5 * 12 * sin(30 degrees) = 3. With density 1
    // that is the mass, so the two pieces must neither overlap nor leave a gap.
    float area = 0.5f * 12.0f * std::sin(2.0f * 3.14159265f / 12.0f);
    EXPECT_NEAR(wheel->Mass()._floatValue, area, 1e-3f);
    m->AddBody(ground, 1);
    m->AddBody(wheel, 2);
    for (int i = 0; i < 50; ++i) m->UpdateStep();
    // Standing on a corner the centre is at 0.5 + 1 = 1.5, on a flat side at about 0.5 + 0.966 =
    // 1.466; the tolerance covers both.
    EXPECT_NEAR(wheel->Position().y._floatValue, 1.5f, 0.05f);  // resting on the ground
    // One enter per entity over all 50 steps, and no exit: the contact passing from one piece to
    // the other must not show outside.
    EXPECT_EQ(Count("OnSyncedCollisionEnter"), 2);
    EXPECT_EQ(Count("OnSyncedCollisionExit"), 0);
    EXPECT_TRUE(wheel->FixtureList()[0]->TestPoint(wheel->Position()));
}

TEST_F(Fight, MirroredScaleKeepsPolygonsCounterClockwise) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    // A triangle lying wholly to the right of the body's axis, so the sign of its centroid's x, at
    // first 1/3, tells which way it faces.
    auto s = std::make_shared<PolygonShape>(
        std::vector<QnVector2>{QnVector2(FP(0), FP(-0.5f)), QnVector2(FP(1), FP(-0.5f)), QnVector2(FP(0), FP(0.5f))});
    auto body = Make(BodyType::Dynamic, 0, 3, s);
    body->UseAutoMass = true;
    FP mass = body->Mass();
    // Mirroring turns a counter-clockwise outline into a clockwise one, so the points have to be
    // put in order again for Validate to accept them.
    body->Scale(QnVector2(FP(-1), FP(1)));
    auto& poly = static_cast<PolygonShape&>(*body->FixtureList()[0]->Shape());
    EXPECT_TRUE(poly.Validate());
    EXPECT_LT(poly.Centroid.x._floatValue, 0.0f);  // mirrored about the body's axis
    // The mirrored triangle covers the same area, so the mass must not change or turn negative.
    EXPECT_NEAR(body->Mass()._floatValue, mass._floatValue, 1e-5f);
    body->Scale(QnVector2(FP(-1), FP(1)));  // unchanged: nothing happens
    for (int i = 0; i < 60; ++i) m->UpdateStep();
    // Upright, the base is 0.5 below the origin and rests on the ground's top at 0.5, which puts
    // the body near 1.
    EXPECT_GT(body->Position().y._floatValue, 0.4f);  // still stands on the ground
    EXPECT_LT(body->Position().y._floatValue, 1.1f);
    body->FlipX(true);
    // Flipping takes the mirrored triangle back to the right side. The reference was taken before
    // the flip, so this relies on the fixture keeping the same shape object.
    EXPECT_GT(poly.Centroid.x._floatValue, 0.0f);
}

TEST_F(Fight, IgnoreAndRestoreCollision) {
    auto ground = Make(BodyType::Static, 0, 0, Box(50, 0.5f));
    auto box = Make(BodyType::Dynamic, 0, 1.0f, Box(0.5f, 0.5f));
    m->AddBody(ground, 1);
    m->AddBody(box, 2);
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedCollisionEnter"), 2);
    box->IgnoreCollisionWith(ground);
    EXPECT_TRUE(box->FixtureList()[0]->IsFixtureIgnored(ground->FixtureList()[0]));
    // The bodies still overlap in place, but the ignored pair drops its contact, and both sides
    // report an exit as if they had parted.
    m->UpdateStep();
    EXPECT_EQ(Count("OnSyncedCollisionExit"), 2);
    box->RestoreCollisionWith(ground);
    // With the ground ignored the box began to sink into it, so it is put back on top before the
    // contact is made anew.
    box->SetTransform(QnVector2(FP(0), FP(1.0f)), FP(0));
    m->UpdateStep();
    // The list was never cleared: two enters from the first touch and two from this one.
    EXPECT_EQ(Count("OnSyncedCollisionEnter"), 4);
    EXPECT_NE(ground->FixtureList()[0]->FixtureId(), box->FixtureList()[0]->FixtureId());
}

TEST_F(Fight, ConstraintHoldsTheChildAtItsOffset) {
    m->GetWorld()->Gravity(QnVector2::zero);
    auto parent = Make(BodyType::Dynamic, 0, 0, Box(0.5f, 0.5f));
    auto child = Make(BodyType::Dynamic, 0, 0, Box(0.2f, 0.2f));
    parent->LinearVelocity(QnVector2(FP(5), FP(0)));
    // Parent and child start on the same spot and move in different directions, so the offset can
    // come only from the constraint.
    child->LinearVelocity(QnVector2(FP(0), FP(-7)));
    m->GetWorld()->bodyConstraints.push_back(std::make_shared<Physics2D::ConstraintHierarchy2D>(
        parent, child, QnVector2(FP(0), FP(3))));
    for (int i = 0; i < 5; ++i) {
        m->UpdateStep();
        // Checked after every step, the first included, in which the child has to take its place 3
        // units above the parent.
        QnVector2 d = child->Position() - parent->Position();
        EXPECT_NEAR(d.x._floatValue, 0.0f, 1e-5f);
        EXPECT_NEAR(d.y._floatValue, 3.0f, 1e-5f);
    }
}

namespace {
// Plays one complete fight and returns it as a flat list of numbers: a code for each event in the
// order raised, then position and rotation of each body. All state, the generator included, is
// local, so one run can't influence the next.
std::vector<int64_t> RunSeededFight() {
    auto m = std::make_shared<Physics2DWorldManager>();
    m->Gravity(QnVector2(FP(1), FP(-10)));
    m->Init();
    auto rnd = QnRandom::New(1234);
    BodyDef g;
    auto ground = m->GetWorld()->CreateBody(g);
    auto box = std::make_shared<PolygonShape>();
    box->SetAsBox(FP(40), FP(0.5f));
    ground->CreateFixture(box, FP(0));
    std::vector<std::shared_ptr<Body>> bodies;
    for (int i = 0; i < 30; ++i) {
        BodyDef d;
        d.BodyType = BodyType::Dynamic;
        // Start position, radius and wind scale all come from the one seeded generator, so adding
        // or moving a draw changes every body after it.
        d.Position = QnVector2(rnd->Next(-10.0f, 10.0f), rnd->Next(1.0f, 20.0f));
        auto b = m->GetWorld()->CreateBody(d);
        auto c = std::make_shared<CircleShape>(rnd->Next(0.2f, 0.6f));
        b->CreateFixture(c, FP(1));
        b->WindScale(rnd->NextFP());
        // Ids start at 1, as 0 stands for a body without one.
        m->AddBody(b, i + 1);
        bodies.push_back(b);
    }
    std::vector<int64_t> out;
    m->OnCollisionDetected.Add([&](const std::string& n, int a, int b, const std::shared_ptr<QnCollision2D>&) {
        // Packs the event into one number. An enter, whose name has 22 letters, between 3 and 4
        // becomes 22003004; ids up to 30 fit easily into their three digits.
        out.push_back(static_cast<int64_t>(n.size()) * 1000000 + a * 1000 + b);
    });
    for (int s = 0; s < 100; ++s) m->UpdateStep();
    for (auto& b : bodies) {
        // The raw value is compared, not a rounded one, so a difference in the last digit counts.
        out.push_back(b->Position().x.RawValue());
        out.push_back(b->Position().y.RawValue());
        out.push_back(b->Rotation().RawValue());
    }
    return out;
}
}  // namespace

TEST(FightDeterminism, SameSeedSameResults) {
    auto a = RunSeededFight();
    auto b = RunSeededFight();
    // 30 bodies with 3 values each make 90 numbers; more than that proves that events were
    // recorded too.
    ASSERT_GT(a.size(), 90u);
    EXPECT_EQ(a, b);
}

// The body component: it takes over the engine's body and colliders, follows its package body and
// forwards to it.
#include <gtest/gtest.h>

#include "fight/quendal/FSBodyComponent.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/World.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"

using namespace Engine;
using Quendal::FP;
using Quendal::FSBodyComponent;
using Quendal::QnVector2;

namespace {

// Runs an engine object through single frames and checks how a body component swaps the engine's
// rigid body for one in the package's world, then moves the object after it. SetUp publishes a
// manager through the static instance, which is where the component finds its world. MakeCrate
// only assembles the object; the takeover happens in the first frame, so tests run one before they
// read the body.
class FSBodyComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_shared<Quendal::Physics2DWorldManager>();
        // Without gravity the dynamic crate moves only as a test tells it to.
        manager->Gravity(QnVector2(FP(0), FP(0)));
        manager->Init();
        Quendal::Physics2DWorldManager::instance.store(manager);
    }
    // The instance is static and outlives the fixture, so a manager left there would be found by
    // components of later tests.
    void TearDown() override { Quendal::Physics2DWorldManager::instance.store(nullptr); }

    // Mass 3, drag 0.5 and gravity scale 2 all differ, so a mix-up between them shows. The
    // component is added last, when the body and both colliders it takes over are in place.
    std::shared_ptr<FSBodyComponent> MakeCrate() {
        auto o = SceneObject::New("crate");
        o->transform()->SetPosition({2, 3, 0});
        auto engineBody = o->AddComponent<Body2D>();
        engineBody->SetUseAutoMass(false);
        engineBody->SetMass(3);
        engineBody->SetDrag(0.5f);
        engineBody->SetGravityScale(2);
        o->AddComponent<BoxCollider>()->SetSize({2, 1});
        auto sensor = o->AddComponent<CircleCollider>();
        sensor->SetIsTrigger(true);
        return o->AddComponent<FSBodyComponent>();
    }

    LogCapture log;
    std::shared_ptr<Quendal::Physics2DWorldManager> manager;
};

TEST_F(FSBodyComponentTest, StartTakesOverTheEngineBodyAndItsColliders) {
    auto c = MakeCrate();
    auto engineBody = c->sceneObject()->FindComponent<Body2D>();
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(engineBody->IsAlive());
    EXPECT_FALSE(c->sceneObject()->FindComponent<Body2D>());
    ASSERT_TRUE(c->body);
    EXPECT_EQ(c->body->World(), manager->world);
    EXPECT_EQ(c->body->BodyType(), Quendal::BodyType::Dynamic);
    // Fixtures keep the order in which the colliders were added: the box first, then the trigger
    // circle, which becomes the sensor.
    ASSERT_EQ(c->body->FixtureList().size(), 2u);
    EXPECT_FALSE(c->body->FixtureList()[0]->IsSensor());
    EXPECT_TRUE(c->body->FixtureList()[1]->IsSensor());
    EXPECT_FLOAT_EQ(c->mass().AsFloat(), 3.0f);
    EXPECT_FLOAT_EQ(c->drag().AsFloat(), 0.5f);
    EXPECT_FLOAT_EQ(c->GravityScale().AsFloat(), 2.0f);
    EXPECT_FLOAT_EQ(c->position().x.AsFloat(), 2.0f);
}

TEST_F(FSBodyComponentTest, TheObjectFollowsItsBodyByTheInterpolationMode) {
    auto c = MakeCrate();
    Loop::RunFrame(0.02f);
    // This moves the body; the object's transform follows in the next frame.
    c->position(QnVector2(FP(5), FP(1)));
    Loop::RunFrame(0.02f);
    EXPECT_FLOAT_EQ(c->transform()->position().x, 5.0f);

    auto map = SceneObject::New("map");
    map->transform()->SetPosition({10, 0, 0});
    c->mapTransform = map->transform();
    Loop::RunFrame(0.02f);
    // The map's position is added to the body's: 5 + 10.
    EXPECT_FLOAT_EQ(c->transform()->position().x, 15.0f);

    c->interpolation = Quendal::InterpolateMode::Extrapolate;
    c->velocity(QnVector2(FP(1), FP(0)));
    Loop::RunFrame(0.02f);
    // The body stands at 5 and is led by 1 * 0.02 * 10 = 0.2, giving 5.2. The map's 10 is not
    // added in this mode.
    EXPECT_NEAR(c->transform()->position().x, 5.0f + 1 * 0.02f * 10, 1e-4f);

    c->interpolation = Quendal::InterpolateMode::Interpolate;
    c->velocity(QnVector2::zero);
    c->position(QnVector2(FP(0), FP(1)));
    float before = c->transform()->position().x;
    Loop::RunFrame(0.02f);
    // The object covers a fifth of the remaining way: from 5.2 towards 0 it comes to 4.16.
    EXPECT_NEAR(c->transform()->position().x, before + (0 - before) * 0.2f, 1e-4f);
}

TEST_F(FSBodyComponentTest, PhysicsBodyIsMadeAgainInANewWorldAndWithoutAManagerThereIsNone) {
    auto c = MakeCrate();
    Loop::RunFrame(0.02f);
    // Holding the first body keeps its address in use, so the new body cannot pass for it by
    // chance.
    auto first = c->body;
    manager->Init();  // a new world
    // No frame runs in between: the call itself notices the changed world and makes the body.
    auto again = c->PhysicsBody();
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->World(), manager->world);

    Quendal::Physics2DWorldManager::instance.store(nullptr);
    auto lone = SceneObject::New("lone")->AddComponent<FSBodyComponent>();
    EXPECT_NO_THROW(Loop::RunFrame(0.02f));
    EXPECT_FALSE(lone->PhysicsBody());
    // With no body to push, the call raises an error.
    EXPECT_THROW(lone->AddForce(QnVector2::one), std::logic_error);
}

TEST_F(FSBodyComponentTest, SyncedCallsRaiseTheirEvents) {
    auto c = MakeCrate();
    int enters = 0, exits = 0;
    c->OnSyncedTriggerEnterEvent.Add([&](const std::shared_ptr<Quendal::QnCollision2D>&) { ++enters; });
    c->OnSyncedCollisionExitEvent.Add([&](const std::shared_ptr<Quendal::QnCollision2D>&) { ++exits; });
    auto record = std::make_shared<Quendal::QnCollision2D>();
    c->OnSyncedTriggerEnter(record);
    c->OnSyncedCollisionExit(record);
    // Nobody subscribed to this one; it must leave both counts alone.
    c->OnSyncedCollisionEnter(record);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

}  // namespace

// Lasers that stop at blockers and explosion debris, on the engine's 2D physics.
#include <gtest/gtest.h>

#include <cmath>

#include "fight/debris/Debris.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"

using namespace Engine;

namespace {

// Block relies on the layer names from SetUp, and with gravity zero a velocity seen in a test
// comes from a push or from the test itself.
class DebrisTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Names go to consecutive layers from 8: Land 8, LaserBlock 9, Crumb 10, Map 11, HideLayer
        // 12. They must be set before Block looks a name up.
        int i = 8;
        for (const char* name : {"Land", "LaserBlock", "Crumb", "Map", "HideLayer"}) Layers::SetLayerName(i++, name);
        PhysicsWorld2D::SetGravity({0, 0});
    }
    // The box is 0.5 wide and 2 tall around its centre, so its left face lies 0.25 before at.x and
    // it covers y from at.y - 1 to at.y + 1. It carries a collider but no Body2D.
    static std::shared_ptr<SceneObject> Block(const std::string& name, Vector2 at, const char* layer) {
        auto o = SceneObject::New(name);
        o->transform()->SetPosition({at.x, at.y, 0});
        o->SetLayer(Layers::LayerIndex(layer));
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 2});
        return o;
    }
    // A free piece of mass 1 under parent.
    static std::shared_ptr<Body2D> Piece(const std::shared_ptr<SceneObject>& parent, Vector3 at) {
        auto o = SceneObject::New("piece");
        o->transform()->SetParent(parent->transform(), false);
        o->transform()->SetPosition(at);
        o->AddComponent<CircleCollider>()->SetRadius(0.1f);
        auto b = o->AddComponent<Body2D>();
        // Automatic mass goes off first so that the mass is the 1 set next, not one worked out
        // from the collider. With mass 1 an impulse equals the change of speed, and zero drag
        // keeps that speed.
        b->SetUseAutoMass(false);
        b->SetMass(1);
        b->SetDrag(0);
        return b;
    }
    LogCapture log;
};

TEST_F(DebrisTest, TheLaserFindsItsBlockerBehindGroundButNotBehindTenHits) {
    Block("ground", {3, 0}, "Land");
    auto blocker = Block("blocker", {5, 0}, "LaserBlock");
    auto laser = blocker->AddComponent<Vantor::LaserBlock>();
    Vector3 result{-1, -1, -1};
    // The ray crosses the ground (2.75 to 3.25) without stopping there and ends at the blocker's
    // near face, 5 - 0.25 = 4.75.
    ASSERT_TRUE(laser->RayCast({0, 0, 0}, {10, 0, 0}, result));
    EXPECT_NEAR(result.x, 4.75f, 1e-4f);
    // This overload takes a direction and a length, where the one above takes the end point.
    ASSERT_TRUE(laser->RayCast({0, 0, 0}, {1, 0, 0}, 10, result));

    Vector3 kept{7, 7, 7};
    EXPECT_FALSE(laser->RayCast({0, 5, 0}, {10, 5, 0}, kept));  // above everything
    EXPECT_EQ(kept, (Vector3{7, 7, 7}));
    // The nine walls stand at x 0.5, 0.75 and so on up to 2.5. Together with the ground at 3 they
    // put ten colliders in front of the blocker, and a miss must leave the result argument as it
    // was.
    for (int i = 0; i < 9; ++i) Block("wall", {0.5f + 0.25f * static_cast<float>(i), 0}, "Land");
    EXPECT_FALSE(laser->RayCast({0, 0, 0}, {10, 0, 0}, kept));  // the 11th hit
    EXPECT_EQ(kept, (Vector3{7, 7, 7}));
}

// Halfway out, at 2.5 of radius 5, half of the force 50 is left: speed 25 at mass 1. The centre
// gives no direction to push in, and at 5 or beyond nothing is left.
TEST_F(DebrisTest, AnImpulseFallsOffToNothingAtTheCentreAndTheRadius) {
    struct Case {
        float x;
        float speed;
    } cases[] = {{0, 0}, {2.5f, 25}, {5, 0}, {7, 0}};
    auto root = SceneObject::New("root");
    for (const Case& c : cases) {
        auto b = Piece(root, {c.x, 0, 0});
        Vantor::ExplosionForceModify::AddExplosionForce(*b, 50, {0, 0, 0}, 5);
        Loop::RunFrame(0.02f);
        EXPECT_NEAR(b->velocity().x, c.speed, 1e-3f) << c.x;
        // The piece goes at once, so the next case has no leftover body to touch.
        Object::DestroyNow(b->sceneObject());
    }
}

TEST_F(DebrisTest, PiecesWaitForTheFixedStepThenSettleHideAndSleep) {
    auto root = SceneObject::New("wall");
    auto a = Piece(root, {1, 0, 0});
    auto b = Piece(root, {-1, 0, 0});
    auto set = root->AddComponent<Vantor::ExplosionForceModify>();
    // Adding the component to a root that already has its pieces moves the root to the Map layer
    // and switches the pieces' simulation off.
    EXPECT_EQ(root->layer(), Layers::LayerIndex("Map"));
    EXPECT_FALSE(a->simulated());
    set->DoExplosion(Vector3{0, 0, 0});
    EXPECT_TRUE(a->simulated());
    EXPECT_TRUE(a->_pushes.empty());  // nothing before the next fixed step
    Loop::RunFrame(0.02f);
    Loop::RunFrame(0.02f);
    // The pieces sit at equal distances on either side of the blast, so they get equal and
    // opposite speeds.
    EXPECT_NEAR(a->velocity().x, 40, 1e-3f);
    EXPECT_NEAR(b->velocity().x, -40, 1e-3f);
    EXPECT_FALSE(set->isAllSleeping);

    // At rest: three slow frames hide a piece, the fourth puts it to sleep.
    set->Reset();
    // Simulation is switched on by hand here, without DoExplosion, so no push is involved and the
    // pieces count as slow from the first frame.
    for (auto& p : set->bodys) p->SetSimulated(true);
    std::vector<bool> all;
    for (int frame = 1; frame <= 4; ++frame) {
        Loop::RunFrame(0.02f);
        all.push_back(set->isAllSleeping);
        if (frame == 3) {
            EXPECT_EQ(a->sceneObject()->layer(), Layers::LayerIndex("HideLayer"));
            EXPECT_FALSE(a->IsAsleep());
        }
    }
    EXPECT_TRUE(a->IsAsleep());
    // The flag is true from the first slow frame, although piece a is still awake after the third.
    // It tells that the pieces are slow, not that the engine has put them to sleep.
    EXPECT_EQ(all, (std::vector<bool>{true, true, true, true}));
    b->SetVelocity({1, 0});  // one fast piece clears it
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(set->isAllSleeping);

    // Below the floor a piece is stopped at once.
    b->transform()->SetPosition({0, -20, 0});
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(b->simulated());
}

TEST_F(DebrisTest, InGameExplosionsPushPackageBodiesAwayFromTheGivenPoint) {
    auto manager = std::make_shared<Quendal::Physics2DWorldManager>();
    manager->Gravity(Quendal::QnVector2::zero);
    manager->Init();
    // The manager is initialised and published before the frame in which the body component
    // starts.
    Quendal::Physics2DWorldManager::instance.store(manager);
    auto root = SceneObject::New("house");
    auto o = SceneObject::New("beam");
    o->transform()->SetParent(root->transform(), false);
    o->transform()->SetPosition({1, 0, 0});
    o->AddComponent<BoxCollider>();
    o->AddComponent<Body2D>();  // taken over by the body component
    auto fs = o->AddComponent<Quendal::FSBodyComponent>();
    auto set = root->AddComponent<Vantor::ExplosionForceModify>();
    Loop::RunFrame(0.02f);  // the body component starts
    ASSERT_TRUE(fs->PhysicsBody());
    fs->useAutoMass(false);
    fs->mass(Quendal::FP(1));
    // The blast is at x 3 and the beam at x 1, so away from the blast means negative x.
    set->doExplosionInGame(3, 0);  // from the right: pushed left
    Loop::RunFrame(0.02f);
    EXPECT_LT(fs->velocity().x.AsFloat(), 0.0f);
    // The instance is static and would outlive this test, so it is cleared for the next one.
    Quendal::Physics2DWorldManager::instance.store(nullptr);
}

TEST_F(DebrisTest, AMirroredPieceFliesUpAndLeftAt45DegreesWithSpeed20) {
    auto grand = SceneObject::New("grand");
    auto parent = SceneObject::New("parent");
    parent->transform()->SetParent(grand->transform(), false);
    // The mirror is on the parent, not on the piece. The launch of 20 at 45 degrees becomes about
    // (-14.14, 14.14): only x changes sign.
    parent->transform()->SetLocalScale({-1, 1, 1});
    auto o = SceneObject::New("piece");
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<CircleCollider>();
    auto body = o->AddComponent<Body2D>();
    auto piece = o->AddComponent<Vantor::ExplosionSpeedSetting>();
    EXPECT_FALSE(body->simulated());
    Loop::RunFrame(0.02f);
    Loop::RunFrame(0.02f);
    EXPECT_TRUE(body->simulated());
    EXPECT_NEAR(body->velocity().x, -20 * std::cos(0.7853982f), 1e-3f);
    EXPECT_NEAR(body->velocity().y, 20 * std::sin(0.7853982f), 1e-3f);
    EXPECT_EQ(o->layer(), Layers::LayerIndex("Crumb"));

    // The call reaches the piece from two levels up, and simulation goes off again at once, as it
    // was right after the component was added.
    piece->DoAllExplosion();  // through the grandparent: this piece again
    EXPECT_FALSE(body->simulated());
    auto lone = SceneObject::New("lone")->AddComponent<Vantor::ExplosionSpeedSetting>();
    EXPECT_NO_THROW(lone->DoAllExplosion());  // no grandparent
}

TEST_F(DebrisTest, ARadiusExplosionNeverPulls) {
    auto big = SceneObject::New("big");
    // With radius 2 the circle reaches in to x 4. A fall-off that turned negative beyond the
    // radius would drag it left, hence the check for x not below zero.
    big->transform()->SetPosition({6, 0, 0});  // its centre beyond the radius, its shape inside
    big->AddComponent<CircleCollider>()->SetRadius(2);
    auto body = big->AddComponent<Body2D>();
    auto hero = SceneObject::New("hero");
    hero->transform()->SetPosition({1, 0, 0});
    hero->AddComponent<CircleCollider>();
    auto heroBody = hero->AddComponent<Body2D>();
    auto near = SceneObject::New("near");
    near->transform()->SetPosition({0, 2, 0});
    near->AddComponent<CircleCollider>();
    auto nearBody = near->AddComponent<Body2D>();
    auto boom = SceneObject::New("boom")->AddComponent<ExplosionForce>();
    // Without uplift the hero, level with the blast, must get exactly no vertical speed, while the
    // piece straight above it is still pushed up.
    boom->upliftModifer = 0;
    boom->doExplosion({0, 0, 0});
    for (int i = 0; i < 3; ++i) Loop::RunFrame(0.02f);
    EXPECT_GE(body->velocity().x, 0.0f);
    EXPECT_EQ(heroBody->velocity().y, 0.0f);
    EXPECT_GT(nearBody->velocity().y, 0.0f);
}

}  // namespace

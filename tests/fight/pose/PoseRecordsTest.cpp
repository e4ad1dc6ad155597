// Pose records: capture on the scene side, clone, apply beyond the tolerances, return; the pool
// stays bounded and warm; set-up and application never overlap a step on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "support/LuaScripts.h"
#include "core/registry/ShareObjectTranslator.h"
#include "fight/helpers/BodyExtensions.h"
#include "fight/helpers/BodyInfo.h"
#include "fight/helpers/PoseBindings.h"
#include "fight/helpers/SyncBodyInfo.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/Shape.h"
#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/BoxCollider.h"

using namespace Engine;
using Quendal::FP;
using Quendal::QnVector2;

namespace {

// Each test gets its own manager, published through the process-wide pointer so that code without
// a reference to the fixture can reach it. Tests call MakeBody before MakeCharacter with the same
// id, because Setup links the body already registered under that id and leaves the component
// without a record when there is none.
class PoseRecordsTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        Lua::Require(env, &RegisterPoseBindings);
        manager = std::make_shared<Quendal::Physics2DWorldManager>();
        manager->Init();
        Quendal::Physics2DWorldManager::instance.store(manager);  // outside every state: process-wide
    }
    // The static pointer outlives the test, so it is cleared here; otherwise a later test could
    // still reach this one's world. The manager member keeps its own reference until the fixture
    // object is destroyed.
    void TearDown() override { Quendal::Physics2DWorldManager::instance.store(nullptr); }

    // A body under id with one box fixture per path.
    std::shared_ptr<Quendal::Body> MakeBody(int id, std::vector<std::string> paths) {
        Quendal::BodyDef def;
        def.BodyType = Quendal::BodyType::Dynamic;
        auto body = manager->GetWorld()->CreateBody(def);
        for (auto& p : paths) {
            auto box = std::make_shared<Quendal::PolygonShape>();
            box->SetAsBox(FP(0.5f), FP(0.5f));
            // Path ties a fixture to a collider: it is the object's path below the skeleton with a
            // trailing slash, so the arm is "arm/" and not "skeleton/arm/".
            body->CreateFixture(box, FP::One)->Path = p;
        }
        manager->AddBody(body, id);
        return body;
    }

    // root / skeleton / arm (collider), root / skeleton / leg (collider)
    struct Character {
        std::shared_ptr<SceneObject> root, skeleton, arm, leg;
        std::shared_ptr<SyncBodyInfo> sync;
    };
    // The hierarchy and the colliders must be in place before Setup, which builds the child
    // records from them. The arm comes first and the leg second, and the tests rely on that order
    // when they index fixtures.
    Character MakeCharacter(int bodyId) {
        Character c;
        c.root = SceneObject::New("root");
        c.skeleton = SceneObject::New("skeleton");
        c.skeleton->transform()->SetParent(c.root->transform(), false);
        c.arm = SceneObject::New("arm");
        c.arm->transform()->SetParent(c.skeleton->transform(), false);
        c.arm->AddComponent<BoxCollider>();
        c.leg = SceneObject::New("leg");
        c.leg->transform()->SetParent(c.skeleton->transform(), false);
        c.leg->AddComponent<BoxCollider>();
        c.sync = c.root->AddComponent<SyncBodyInfo>();
        c.sync->Setup(c.root->transform(), c.skeleton->transform(), bodyId);
        return c;
    }

    std::shared_ptr<Quendal::Physics2DWorldManager> manager;
};

// Child records follow the colliders, not the fixtures: both "arm/" fixtures land in one record,
// "other/" matches no collider and gets none, and the leg keeps a record with an empty fixture
// list.
TEST_F(PoseRecordsTest, SetupGroupsFixturesByPathAndCaptureRecordsTheRootAndColliders) {
    auto body = MakeBody(7, {"arm/", "other/", "arm/"});
    auto c = MakeCharacter(7);
    ASSERT_TRUE(c.sync->body);
    EXPECT_EQ(c.sync->body->body, body);
    ASSERT_EQ(c.sync->body->fixtures.size(), 2u);
    EXPECT_EQ(c.sync->body->fixtures[0]->path, "arm/");
    EXPECT_EQ(c.sync->body->fixtures[0]->fixture2ds.size(), 2u);
    EXPECT_EQ(c.sync->body->fixtures[1]->path, "leg/");
    EXPECT_TRUE(c.sync->body->fixtures[1]->fixture2ds.empty());

    c.root->transform()->SetPosition({1.5f, -2.25f, 0});
    // The root's angle is recorded signed: 270 degrees reads as -90, which is -900000 in units of
    // 1/10000 degree, and its scale stays at 10000 on both axes.
    c.root->transform()->SetEulerAngles({0, 0, 270});
    c.arm->transform()->SetLocalPosition({0.5f, 0, 0});
    c.arm->transform()->SetLocalScale({-1, 1, 1});
    // 190 degrees is a half turn plus 10, and a half turn equals mirroring both axes, so the
    // record holds 100000 with both scales at -10000.
    c.leg->transform()->SetLocalEulerAngles({0, 0, 190});
    int calls = 0;
    c.sync->onLateUpdate = [&] { ++calls; };
    Loop::RunFrame(0.02f);  // the late update captures
    EXPECT_EQ(calls, 1);
    // Captures write into the existing records, so this reference also shows the values of the
    // later UpdateInfo call.
    const BodyInfo& top = *c.sync->body;
    EXPECT_EQ(top.x, 15000);
    EXPECT_EQ(top.y, -22500);
    EXPECT_EQ(top.scaleX, 10000);
    EXPECT_EQ(top.scaleY, 10000);
    EXPECT_EQ(top.angle, -900000);
    EXPECT_EQ(top.fixtures[0]->x, 5000);
    EXPECT_NEAR(top.fixtures[0]->scaleX, -10000, 1);
    EXPECT_NEAR(top.fixtures[0]->scaleY, 10000, 1);
    // Past a quarter turn the pose reads as both axes mirrored and the rest of the turn.
    EXPECT_NEAR(top.fixtures[1]->angle, 100000, 20);
    EXPECT_NEAR(top.fixtures[1]->scaleX, -10000, 1);
    EXPECT_NEAR(top.fixtures[1]->scaleY, -10000, 1);
    c.leg->transform()->SetLocalEulerAngles({0, 0, 350});
    c.sync->UpdateInfo();
    EXPECT_NEAR(top.fixtures[1]->angle, 3500000, 20);  // in [0, 360)

    // A destroyed root stops the captures silently.
    Object::DestroyNow(c.skeleton);
    // The character struct still owns a pointer to the skeleton, so this call meets a destroyed
    // object, not a null pointer.
    EXPECT_NO_THROW(c.sync->UpdateInfo());
}

// A unit is 1/10000. Flooring shows on the negative side: 0.00005 is half a unit and gives 0,
// while -0.00005 gives -1. Values outside the int32 range, infinity included, stop at its ends,
// and NaN becomes 0.
TEST(PoseUnits, TheConversionFloorsAndSaturates) {
    struct Case {
        float value;
        int32_t units;
    } cases[] = {{1.5f, 15000},          {-2.25f, -22500},        {0.00005f, 0},
                 {-0.00005f, -1},        {1e10f, 2147483647},     {-1e10f, -2147483647 - 1},
                 {std::nanf(""), 0},     {INFINITY, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(BodyInfo::ToUnits(c.value), c.units) << c.value;
}

// No body is registered under 99. Setup still stores the body transform, and UpdateInfo quietly
// does nothing, since it may run every frame; CloneBodyInfo and UpdateBody need a record and throw
// without one.
TEST_F(PoseRecordsTest, WithoutABodyThereIsNoRecordAndCloneOrUpdateIsAnError) {
    auto c = MakeCharacter(99);
    EXPECT_FALSE(c.sync->body);
    EXPECT_EQ(c.sync->bodyTransform, c.root->transform());
    EXPECT_NO_THROW(c.sync->UpdateInfo());
    EXPECT_THROW(c.sync->CloneBodyInfo(), std::logic_error);
    EXPECT_THROW(c.sync->UpdateBody(true), std::logic_error);
}

TEST_F(PoseRecordsTest, ApplyingChangesOnlyWhatMovedBeyondTheTolerances) {
    auto body = MakeBody(3, {"arm/"});
    auto fixture = body->FixtureList()[0];
    auto c = MakeCharacter(3);
    c.sync->UpdateInfo();
    BodyInfo& child = *c.sync->body->fixtures[0];
    // The scale is set to exactly 1, so only the x offset can make the fixture change in the loop
    // below.
    child.scaleX = child.scaleY = 10000;

    // The position tolerance is 0.03: 200 units are 0.02 and stay below it, 400 units are 0.04 and
    // exceed it.
    struct Case {
        int dx;          // record units
        bool moved;
    } cases[] = {{200, false}, {400, true}};
    for (const Case& k : cases) {
        // Each case starts from the identity again, because the record is compared with the
        // fixture's current transform and an earlier move would shift the difference.
        fixture->SetLocalTransform(QnVector2::zero, QnVector2::one, FP(0));
        child.x = k.dx;
        BodyExtensions::SyncBodyAndFixtureInfo(*body, *c.sync->body, false);
        EXPECT_EQ(fixture->Transform.p.x != FP(0), k.moved) << k.dx;
    }
    // Angles compare with wrap: 350 degrees equals -10, so nothing changed and the body, within
    // its tolerance of the record, is left where it is.
    fixture->SetLocalTransform(QnVector2::zero, QnVector2::one, FP(-10));
    body->SynchronizeFixture();
    body->SetTransform(QnVector2(FP(0.01f), FP(0)), FP(0));
    child.x = 0;
    child.angle = 3500000;
    // The record now puts the body at the origin while it stands at 0.01, inside the 0.03
    // tolerance. Applying the record would write 0, so the exact comparison below detects even a
    // tiny correction.
    c.sync->body->x = c.sync->body->y = c.sync->body->angle = 0;
    c.sync->body->scaleX = c.sync->body->scaleY = 10000;
    BodyExtensions::SyncBodyAndFixtureInfo(*body, *c.sync->body, true);
    EXPECT_EQ(body->Position().x, FP(0.01f));

    // The body itself follows only with syncBody, for an angle of 0.05 degrees too.
    c.sync->body->angle = 500;  // 0.05 degrees
    c.sync->body->scaleX = c.sync->body->scaleY = 10000;
    BodyExtensions::SyncBodyAndFixtureInfo(*body, *c.sync->body, false);
    EXPECT_EQ(body->Rotation(), FP(0));
    // UpdateBody applies the component's own record, whose angle of 500 units was ignored just
    // above because syncBody was false. Rotation is in radians, hence the conversion before
    // comparing.
    c.sync->UpdateBody(true);
    EXPECT_NEAR((body->Rotation() * FP::Rad2Deg).AsFloat(), 0.05f, 1e-4f);
}

// The three numbers given to IsEqual are tolerances in record units, and the limit is exclusive:
// moving one child by 1 already fails a tolerance of 1. A missing child makes the records unequal
// however wide the tolerances are.
TEST_F(PoseRecordsTest, CloneIsEqualUntilAChildMovesAndRecordsComeBackWarm) {
    MakeBody(5, {"arm/", "leg/"});
    auto c = MakeCharacter(5);
    c.root->transform()->SetPosition({2, 3, 0});
    c.sync->UpdateInfo();
    auto clone = c.sync->CloneBodyInfo();
    EXPECT_TRUE(c.sync->body->IsEqual(clone, 1, 1, 1));
    EXPECT_GE(ShareObjectTranslator::inst()->IndexOf(clone.get()), 0);
    EXPECT_GE(ShareObjectTranslator::inst()->IndexOf(clone->fixtures[1].get()), 0);
    clone->fixtures[1]->x += 1;
    EXPECT_FALSE(c.sync->body->IsEqual(clone, 1, 1, 1));
    clone->fixtures.pop_back();
    EXPECT_FALSE(c.sync->body->IsEqual(clone, 100, 100, 100));

    // Registered clones still go back into use: a capture, clone and return cycle reuses records.
    BodyInfo::Return(clone);
    clone.reset();
    // Only addresses are compared, and both lists are sorted, because the pool may hand the same
    // three records out in other roles: a former child can become the parent.
    std::vector<const BodyInfo*> first;
    for (int frame = 0; frame < 5; ++frame) {
        auto k = c.sync->CloneBodyInfo();
        if (frame == 0) first = {k.get(), k->fixtures[0].get(), k->fixtures[1].get()};
        else {
            std::vector<const BodyInfo*> now{k.get(), k->fixtures[0].get(), k->fixtures[1].get()};
            std::sort(now.begin(), now.end());
            auto f = first;
            std::sort(f.begin(), f.end());
            EXPECT_EQ(now, f) << "frame " << frame;
        }
        // Returning the parent gives its children back too, so each round needs just the same
        // three records.
        BodyInfo::Return(k);
    }
}

// 300 parents with four children each offer 1500 records to the pool, well over its limit. The
// tops vector keeps the parents alive, so the first one can still be inspected after its return.
TEST_F(PoseRecordsTest, ResetGivesChildrenBackClearsTheBodyAndThePoolKeepsAtMost1024) {
    auto& pool = BodyInfo::pool();
    std::vector<std::shared_ptr<BodyInfo>> tops;
    for (int i = 0; i < 300; ++i) {
        auto top = pool.Get();
        top->body = MakeBody(1000 + i, {});
        for (int k = 0; k < 4; ++k) top->fixtures.push_back(pool.Get());
        tops.push_back(top);
    }
    for (auto& t : tops) BodyInfo::Return(t);
    EXPECT_LE(pool.Count(), 1024);
    EXPECT_FALSE(tops[0]->body);
    EXPECT_TRUE(tops[0]->fixtures.empty());
}

// The path is read after the record was returned on purpose: nil shows that the return reset it.
TEST_F(PoseRecordsTest, ScriptsReachTheRecordsAndTheTolerances) {
    MakeBody(4, {"arm/"});
    auto c = MakeCharacter(4);
    c.sync->UpdateInfo();
    EXPECT_EQ(EvalBlock(R"(
        local r = BodyInfo.Pool:Get()
        r.x = 5; r.path = "a/"
        local k = r:Clone()
        local same = r:IsEqual(k, 1, 1, 1)
        BodyInfo.Return(k); BodyInfo.Return(r)
        BodyExtensions.posEpsilon = Quendal.FP(0.5)
        return tostring(same) .. " " .. tostring(r.path) .. " " .. BodyExtensions.posEpsilon:AsFloat())"),
              "true nil 0.5");
    // The tolerance is static and shared by all tests, so it is restored; the 0.02 and 0.04 cases
    // of the tolerance test depend on 0.03.
    BodyExtensions::posEpsilon = FP(0.03f);
}

// The fight thread steps the world and applies clones it takes from the registry by index,
// while the main thread sets up, captures and clones: no data race (run under ThreadSanitizer).
TEST_F(PoseRecordsTest, SetupCaptureAndApplyOnTwoThreadsDoNotRace) {
    auto body = MakeBody(11, {"arm/", "leg/"});
    auto c = MakeCharacter(11);
    // A mailbox for one registry index, with -1 meaning empty. The main thread fills it only when
    // empty, and the fight thread takes the index and empties it in one exchange, so each clone is
    // applied once.
    std::atomic<int> handed{-1};
    std::atomic<bool> stop{false};
    std::atomic<int> applied{0};
    auto world = manager->GetWorld();
    std::thread fight([&] {
        int round = 0;
        while (!stop.load()) {
            world->Step(FP(0.02f));
            if (++round % 8 == 0) {  // the fight scripts change fixtures and add entities meanwhile
                auto box = std::make_shared<Quendal::PolygonShape>();
                box->SetAsBox(FP(0.2f), FP(0.2f));
                Quendal::FixtureDef fd;
                fd.Shape = box;
                fd.Density = FP::One;
                fd.Path = "arm/";
                body->DestroyFixture(body->CreateFixture(fd));
                Quendal::BodyDef def;
                // Ids from 1008 upwards never collide with the character's body 11, but they do
                // change the manager's maps while Setup looks up its body on the other thread.
                manager->AddBody(world->CreateBody(def), 1000 + round);
            }
            int index = handed.exchange(-1);
            if (index < 0) continue;
            auto obj = ShareObjectTranslator::inst()->GetObject(index);
            auto rec = std::static_pointer_cast<BodyInfo>(obj->ptr);
            BodyExtensions::SyncBodyAndFixtureInfo(*body, *rec, false);
            // The clone goes back to the pool on this thread while the main thread may be taking
            // records for the next one, so the pool is exercised from both sides.
            BodyInfo::Return(rec);
            applied++;
        }
    });
    // Runs for at least 300 frames and goes on until 20 clones were applied, so a slow fight
    // thread can't end the test with little overlap.
    for (int frame = 0; frame < 300 || applied.load() < 20; ++frame) {
        if (frame % 50 == 0) c.sync->Setup(c.root->transform(), c.skeleton->transform(), 11);
        c.arm->transform()->SetLocalPosition({0.001f * static_cast<float>(frame % 100), 0, 0});
        c.sync->UpdateInfo();
        if (handed.load() < 0) {
            auto k = c.sync->CloneBodyInfo();
            int index = ShareObjectTranslator::inst()->IndexOf(k.get());
            // From here the registry must keep the clone alive, since the fight thread receives
            // nothing but its index.
            k.reset();
            int none = -1;
            if (!handed.compare_exchange_strong(none, index)) continue;
        }
        std::this_thread::yield();
    }
    stop = true;
    // The thread uses the locals above by reference, so it has to finish before they go out of
    // scope.
    fight.join();
    EXPECT_GE(applied.load(), 20);
}

}  // namespace

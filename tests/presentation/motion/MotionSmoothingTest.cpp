// Motion smoothing: the catch-up budget, interpolation along the pose ring, the transform
// records read from a real shared ring, and the driver's frame: camera, skeletons, followers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/engine/Animator.h"
#include "platform/lua/Binder.h"
#include "platform/lua/Stack.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"
#include "platform/packages/skeletal/SkeletonData.h"
#include "presentation/motion/FSTransformComponent.h"
#include "presentation/motion/SmoothMotionDriver.h"
#include "presentation/view/ViewFixture.h"

using namespace Engine;
using Quendal::FSTransformComponent;
using Quendal::TransformData;
using Vantor::SmoothMotionDriver;
using Ext = LuaArrAccessExtension;

namespace {

TransformData Pose(float x, float y = 0, float angle = 0) { return {{x, y, 0}, Quaternion::Euler(0, 0, angle), {1, 1, 1}}; }

class Motion : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        driver = SceneObject::New("driver")->AddComponent<SmoothMotionDriver>();
    }
    std::shared_ptr<FSTransformComponent> Entity(int id) {
        auto c = SceneObject::New("entity " + std::to_string(id))->AddComponent<FSTransformComponent>();
        c->Setup(id, driver);
        return c;
    }
    std::shared_ptr<SmoothMotionDriver> driver;
};

struct CatchUpCase {
    float budget, dt, previous;
    float acceleration, updateDelta, budgetAfter;
};

TEST_F(Motion, CatchUpStartsAboveTheThresholdAndKeepsItsValueInTheDeadBand) {
    const std::vector<CatchUpCase> cases = {
        {0.08f, 0.016f, 0, 0.0064f, 0.0224f, 0.0576f},   // two fight frames ahead
        {0.056f, 0.016f, 0.003f, 0.003f, 0.019f, 0.037f},  // lag exactly 0.04: no new catch-up, kept
        {0.026f, 0.016f, 0.002f, 0.002f, 0.018f, 0.008f},  // lag exactly 0.01: kept
        {0.02f, 0.016f, 0.002f, 0, 0.016f, 0.004f},        // lag below 0.01: none
        {0, 0.016f, 0, 0, 0.016f, 0},                      // nothing received: the budget stays 0
    };
    for (const auto& c : cases) {
        driver->_fixedUpdateTotalTime = c.budget;
        driver->_currAcceleration = c.previous;
        driver->SetInterpolationFactor(c.dt);
        EXPECT_NEAR(driver->_currAcceleration, c.acceleration, 1e-6f) << c.budget;
        EXPECT_NEAR(driver->UpdateDeltaTime, c.updateDelta, 1e-6f) << c.budget;
        EXPECT_NEAR(driver->_fixedUpdateTotalTime, c.budgetAfter, 1e-6f) << c.budget;
    }
}

TEST_F(Motion, TheFirstPoseSnapsTheNextIsReachedOneFightFrameLaterAndTheNewestIsHeld) {
    auto c = Entity(7);
    c->SetTarget(Pose(1));
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 1);
    c->SetTarget(Pose(2));
    c->InterpolatedUpdate(0.02f);
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 1.5f);
    c->InterpolatedUpdate(0.02f);
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 2);
    for (int i = 0; i < 5; ++i) c->InterpolatedUpdate(0.02f);
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 2);
}

TEST_F(Motion, AnglesTurnTheShortWayRound) {
    auto c = Entity(7);
    c->SetTarget(Pose(0, 0, 359));
    c->SetTarget(Pose(0, 0, 1));
    c->InterpolatedUpdate(0.02f);
    float z = c->transform()->localEulerAngles().z;
    EXPECT_NEAR(std::fmod(z + 360, 360), 0, 1e-3f);  // half way: 360, not 180
}

// A steady stream, a late frame and a stall: poses arrive per fight frame (0.04 s) while the
// screen runs frames of 0.02 s.
TEST_F(Motion, LateAndStalledFightFramesAreCaughtUpWithinTheRing) {
    auto c = Entity(3);
    float x = 0;
    auto receive = [&] {
        x += 1;
        c->SetTarget(Pose(x));
        driver->UpdateFixedUpdateTime();
    };
    auto frame = [&] {
        driver->SetInterpolationFactor(0.02f);
        c->InterpolatedUpdate(driver->UpdateDeltaTime);
        return c->transform()->localPosition().x;
    };
    receive();
    driver->_fixedUpdateTotalTime = 0;  // the snap shows the first pose at once
    // Steady: one pose every second frame; the shown position trails by about a fight frame.
    for (int i = 0; i < 20; ++i) {
        if (i % 2 == 0) receive();
        frame();
    }
    float steadyLag = x - c->transform()->localPosition().x;
    EXPECT_LE(steadyLag, 1.01f);
    // Late: nothing for 6 frames, then three poses at once; catch-up shrinks the lag again.
    for (int i = 0; i < 6; ++i) frame();
    for (int i = 0; i < 3; ++i) receive();
    EXPECT_GT(driver->_fixedUpdateTotalTime, 0.04f);
    float before = x - c->transform()->localPosition().x;
    for (int i = 0; i < 10; ++i) {
        if (i % 2 == 0) receive();
        frame();
    }
    EXPECT_LT(x - c->transform()->localPosition().x, before);
    // Stalled: 100 poses in one go (the ring keeps the newest). The budget holds no more than
    // the ring can show, so the catch-up that follows is bounded too.
    for (int i = 0; i < 100; ++i) receive();
    EXPECT_LE(driver->_fixedUpdateTotalTime, SmoothMotionDriver::MaxBudget() + 1e-6f);
    frame();
    EXPECT_LE(driver->_currAcceleration, SmoothMotionDriver::MaxBudget() / SmoothMotionDriver::AccelerationTime);
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, x);
    EXPECT_EQ(driver->_fixedUpdateTotalTime, 0);
}

TEST_F(Motion, AZeroFightFrameShowsTheNewerPoseInsteadOfDividingByZero) {
    auto c = Entity(3);
    FSTransformComponent::FixedStepTime = 0;
    c->SetTarget(Pose(1));
    c->SetTarget(Pose(5));
    c->InterpolatedUpdate(0.01f);
    EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 5);
}

TEST_F(Motion, ARingOfPosesWrapsAfterItsLength) {
    auto c = Entity(3);
    c->SetTarget(Pose(0));  // snaps: both positions at 0
    for (int i = 1; i < FSTransformComponent::BuffSize; ++i) c->SetTarget(Pose(static_cast<float>(i)));
    EXPECT_EQ(c->_writeTransformIndex, FSTransformComponent::BuffSize - 1);
    EXPECT_EQ(c->HowManyCanRead(), FSTransformComponent::BuffSize - 1);
    c->SetTarget(Pose(99));
    EXPECT_EQ(c->_writeTransformIndex, 0);
    EXPECT_EQ(c->HowManyCanRead(), 0);  // 32 unread poses wrapped onto the read position
}

TEST_F(Motion, ARingLengthFromTheScriptsIsHeldToItsBounds) {
    const std::vector<std::pair<int, int>> cases = {{1, 2}, {64, 64}, {1 << 30, FSTransformComponent::kMaxBuffSize}};
    for (const auto& c : cases) {
        FSTransformComponent::BuffSize = c.first;
        EXPECT_EQ(Entity(c.first)->ringLength(), c.second) << c.first;
    }
}

TEST_F(Motion, RegistrationTakesAParkedPoseAndLogsAnIdOfZero) {
    driver->_fixedUpdateTotalTime = 0;
    auto c = SceneObject::New("late")->AddComponent<FSTransformComponent>();
    // A pose for an id nobody shows yet waits for its component.
    auto early = Entity(11);
    Object::DestroyNow(early->sceneObject());
    EXPECT_EQ(driver->componentCount(), 0u);
    c->EntityId = 0;
    driver->AddFSTransformComponent(c);
    EXPECT_TRUE(log.Contains(LogKind::Error, "EntityId == 0"));
}

// ---- the records of one fight frame, from a real ring

class MotionRecords : public Motion {
protected:
    void SetUp() override {
        Motion::SetUp();
        Lua::Require(env, &RegisterSharedArrayBindings);
        LuaArrAccessAPI::RegisterPinFunc(env);
        env.DoString(R"(
            local t = load("return {" .. string.rep("0,", 200) .. "}")()
            t[1], t[2] = 2, 2
            ring = LuaArrAccessAPI.CreateLuaShareAccess()
            lua_safe_pin_bind(t, ring)
            ringTable = t
        )");
        Lua::StateLock lock(env.core().get());
        lua_getglobal(env.L(), "ring");
        ring = Lua::Stack<std::shared_ptr<LuaArrAccess>>::Get(env.L(), -1);
        lua_pop(env.L(), 1);
        driver->ReceiveArrAccess = ring;
    }
    void Record(int id, double x, double y, double angle) {
        auto raw = [](double v) { return static_cast<int64_t>(std::llround(v * 4294967296.0)); };
        Ext::WriteInt(*ring, id);
        Ext::WriteLong(*ring, raw(x));
        Ext::WriteLong(*ring, raw(y));
        Ext::WriteLong(*ring, raw(-1));
        Ext::WriteLong(*ring, raw(1));
        Ext::WriteLong(*ring, raw(angle));
    }
    Lua::LuaEnv env;
    std::shared_ptr<LuaArrAccess> ring;
};

TEST_F(MotionRecords, OneBatchIsReadUpToItsEndAndUnknownIdsAreParked) {
    auto shell = Entity(1);
    Record(1, 2.5, -1.25, 90);
    Record(8, 7, 7, 0);
    Ext::WriteInt(*ring, -1);
    Record(1, 100, 100, 0);  // the next batch stays in the ring
    driver->ReadFSTransformData();
    EXPECT_FLOAT_EQ(driver->_fixedUpdateTotalTime, 0.04f);
    EXPECT_EQ(shell->transform()->localPosition(), Vector3(2.5f, -1.25f, 0));
    EXPECT_EQ(shell->transform()->localScale(), Vector3(-1, 1, 1));
    EXPECT_NEAR(shell->transform()->localEulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(driver->parkedCount(), 1u);
    EXPECT_EQ(Ext::HowManyCanRead(*ring), 6);
    // A batch without its end stops where the ring has nothing more.
    driver->ReadFSTransformData();
    EXPECT_EQ(Ext::HowManyCanRead(*ring), 0);
    auto late = Entity(8);
    EXPECT_EQ(late->transform()->localPosition(), Vector3(7, 7, 0));
    EXPECT_EQ(driver->parkedCount(), 0u);
    // Without a view the budget still grows.
    driver->ReceiveArrAccess = nullptr;
    driver->ReadFSTransformData();
    EXPECT_FLOAT_EQ(driver->_fixedUpdateTotalTime, 0.12f);
}

// ---- the driver's frame

TEST_F(Motion, TheFrameMovesTheCameraThenTheLateUpdateWalksTheFollowers) {
    auto cam = MakeCamera2D(5);
    cam->FollowSmoothness = 0;
    driver->SetCamera2D(cam);
    auto shell = Entity(1);
    cam->AddCameraTarget(shell->transform());
    auto onCamera = SceneObject::New("badge")->AddComponent<Vantor::PositionFollower>();
    onCamera->PositionTransform = cam->transform();
    auto label = SceneObject::New("label")->AddComponent<Vantor::UIFollower>();
    label->_positionTarget = shell->transform();
    int updates = 0;
    driver->LuaUpdate = [&] { ++updates; };
    shell->SetTarget(Pose(0));
    shell->SetTarget(Pose(4, 2));
    Loop::RunFrame(0.02f);
    EXPECT_EQ(updates, 1);
    EXPECT_FLOAT_EQ(shell->transform()->position().x, 2);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 2);  // moved by the driver, this frame
    EXPECT_FLOAT_EQ(onCamera->transform()->position().x, 2);
    EXPECT_FLOAT_EQ(onCamera->transform()->position().z, -10);
    EXPECT_FLOAT_EQ(label->transform()->position().y, 1);
    // Paused: the camera stays; the followers still follow.
    cam->isPause = true;
    Loop::RunFrame(0.02f);
    EXPECT_FLOAT_EQ(shell->transform()->position().x, 4);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 2);
    EXPECT_FLOAT_EQ(label->transform()->position().x, 4);
    // A destroyed follower or camera target is dropped, never touched.
    Object::DestroyNow(label->sceneObject());
    Object::DestroyNow(shell->sceneObject());
    cam->isPause = false;
    Loop::RunFrame(0.02f);
    EXPECT_EQ(cam->CameraTargets().size(), 0u);
    EXPECT_EQ(driver->componentCount(), 0u);
}

std::shared_ptr<const Skeletal::SkeletonData> OneBone() {
    return Skeletal::SkeletonData::FromJson(R"({"name": "s", "bones": [{"name": "root"}]})");
}

TEST_F(Motion, TheSkeletonPassStartsWhereAskedDropsDestroyedOnesAndNamesWhatTheWorkerLeftStale) {
    std::vector<std::shared_ptr<Skeletal::AnimatorDrivenSkeleton>> s;
    auto holder = SceneObject::New("crowd");
    for (int i = 0; i < 4; ++i) {
        auto go = SceneObject::New("skeleton " + std::to_string(i));
        go->transform()->SetParent(holder->transform());
        auto sk = go->AddComponent<Skeletal::AnimatorDrivenSkeleton>();
        sk->SetSkeletonData(OneBone());
        s.push_back(sk);
    }
    driver->AddManualUpdateSkeletons(*holder);
    driver->AddManualUpdateSkeletons(*holder);
    EXPECT_EQ(driver->ManualUpdateSkeletonList.size(), 4u);
    EXPECT_TRUE(s[0]->isManual);
    Object::DestroyNow(s[3]->sceneObject());
    driver->currentUpdateSkeleton = s[1];
    driver->Update2();
    EXPECT_EQ(driver->UpdatedSkeletonList.size(), 2u);  // 1 and 2; 3 is gone
    EXPECT_EQ(driver->ManualUpdateSkeletonList.size(), 3u);
    EXPECT_FALSE(driver->currentUpdateSkeleton.lock());
    driver->LateUpdate();
    EXPECT_TRUE(driver->UpdatedSkeletonList.empty());

    driver->beforeEachOnWorker() = [&](Skeletal::AnimatorDrivenSkeleton& k) {
        if (&k == s[1].get()) throw std::runtime_error("bad bone");
    };
    driver->Update2();
    driver->LateUpdate();
    EXPECT_TRUE(log.Contains(LogKind::Error, "left stale: skeleton 1, skeleton 2"));
}

TEST_F(Motion, SkeletonsFarFromTheCameraAreSwitchedOffAndBackOn) {
    Screen::SetResolution(800, 800);
    auto cam = MakeCamera2D(5);  // view 10 x 10 around the origin; margin 12
    driver->SetCamera2D(cam);
    auto go = SceneObject::New("far");
    go->transform()->SetPosition({30, 0, 0});
    auto machine = go->AddComponent<Animator>();
    auto sk = go->AddComponent<Skeletal::AnimatorDrivenSkeleton>();
    EXPECT_FALSE(driver->AddSkeletonsToWaitActive(*go));
    EXPECT_FALSE(sk->enabled());
    EXPECT_FALSE(machine->enabled());
    EXPECT_TRUE(driver->CheckInCamera(*cam->transform()));
    go->transform()->SetPosition({16, 0, 0});  // within 5 + 12 of the camera
    for (int i = 0; i < 4; ++i) Loop::RunFrame(0.02f);
    EXPECT_TRUE(sk->enabled());
    EXPECT_TRUE(machine->enabled());
    go->transform()->SetPosition({-18, 0, 0});  // switched off again; its machine is left on
    for (int i = 0; i < 4; ++i) Loop::RunFrame(0.02f);
    EXPECT_FALSE(sk->enabled());
    EXPECT_TRUE(machine->enabled());
}

}  // namespace

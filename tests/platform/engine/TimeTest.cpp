// Frame time, the fixed-step accumulator and the injectable clocks.
#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "EngineTestSupport.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Checks how frame time turns into game time and fixed steps, and how clocks can be swapped.
// Frames feeds a chosen duration to the loop; the time scale is applied, the result is
// accumulated, and FixedUpdate runs once for each whole fixed step in it. Sampler records what
// Time reports inside the callbacks. Time and the loop are shared static state, so tests that run
// several cases reset them between cases.
class TimeTest : public EngineFixture {};

// Samples the time values seen inside each callback.
class Sampler : public Behaviour {
public:
    int fixedSteps = 0;
    // Times here are not negative, so -1 shows that a callback has not run. In the same way
    // inFixedDuringUpdate starts as true and only Update can turn it false.
    float fixedDelta = -1, fixedTimeSeen = -1, timeInFixed = -1;
    float updateDelta = -1, updateUnscaled = -1, updateTime = -1;
    bool inFixedDuringUpdate = true;

    void FixedUpdate() override {
        // The count grows with each step, while the other values are overwritten and so describe
        // the latest step.
        ++fixedSteps;
        fixedDelta = Time::deltaTime();
        fixedTimeSeen = Time::fixedStepTime();
        timeInFixed = Time::time();
    }
    void Update() override {
        updateDelta = Time::deltaTime();
        updateUnscaled = Time::unscaledFrameTime();
        updateTime = Time::time();
        inFixedDuringUpdate = Time::inFixedStep();
    }
};

TEST_F(TimeTest, FixedStepsComeFromTheScaledTimeAccumulatorWithoutLosingAStep) {
    struct Case {
        float dt, fixed;
        int frames, steps;
    };
    // Steps are the scaled time divided by the step, rounded down: 11 frames of 0.01 give 0.11 /
    // 0.02 = 5.5, so 5. Where the division is even, as in 60 frames of 1/60 giving 50, float
    // rounding must not cost the last step.
    for (auto c : {Case{0.02f, 0.02f, 500, 500}, Case{0.01f, 0.02f, 11, 5}, Case{0.1f, 0.02f, 1, 5},
                   Case{0.06f, 0.02f, 1, 3}, Case{1.0f / 60, 0.02f, 60, 50}, Case{0.03f, 0.02f, 2, 3},
                   Case{0.0f, 0.02f, 10, 0}, Case{0.02f, 0.005f, 3, 12}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " fixed " << c.fixed << " frames " << c.frames);
        // The reset comes before SetFixedStep and the new object, so each case counts from zero
        // with its own step.
        Loop::ResetForTests();
        Time::SetFixedStep(c.fixed);
        auto s = SceneObject::New("s")->AddComponent<Sampler>();
        Frames(c.frames, c.dt);
        EXPECT_EQ(s->fixedSteps, c.steps);
        EXPECT_NEAR(Time::fixedStepTime(), c.steps * c.fixed, 1e-5);
    }
}

TEST_F(TimeTest, OneFrameCatchesUpOnABoundedTime) {
    struct Case {
        const char* label;
        // A limit of 0 means that the default stays in force.
        float dt, scale, limit;
        int steps;  // in the long frame
    } cases[] = {
        {"a second-long frame", 1.0f, 1, 0, 16},
        {"a huge frame time", 1e30f, 1, 0, 16},
        {"the largest frame time", std::numeric_limits<float>::max(), 1, 0, 16},
        {"a huge time scale", 1.0f / 60, 1e30f, 0, 16},
        {"a lower limit", 1.0f, 1, 0.1f, 5},
        {"a limit below the step", 1.0f, 1, 0.001f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Loop::ResetForTests();
        Time::ResetForTests();
        if (c.limit > 0) Time::SetFixedCatchUpLimit(c.limit);
        auto s = SceneObject::New("s")->AddComponent<Sampler>();
        // An ordinary frame first, so that the long one is measured against a known count of 1.
        Frames(1, 0.02f);
        ASSERT_EQ(s->fixedSteps, 1);
        Time::SetTimeScale(c.scale);
        Frames(1, c.dt);
        // The default limit of 1/3 second holds 16 whole steps of 0.02. A limit of 0.1 holds 5,
        // and one shorter than a step still lets a single step run, so fixed time cannot stall.
        EXPECT_EQ(s->fixedSteps, 1 + c.steps);
        // The dropped time is not stepped later: the next frames step as usual.
        Time::SetTimeScale(1);
        Frames(1, 0.02f);
        // What is left over from the long frame may add at most one step to the usual one, so
        // either one or two are accepted.
        EXPECT_LE(s->fixedSteps, 3 + c.steps);
        EXPECT_GE(s->fixedSteps, 2 + c.steps);
    }
    Time::ResetForTests();
    EXPECT_FLOAT_EQ(Time::fixedCatchUpLimit(), 1.0f / 3);
    // The limit must be finite and above zero.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
        EXPECT_THROW(Time::SetFixedCatchUpLimit(bad), std::invalid_argument) << bad;
}

TEST_F(TimeTest, TimeValuesInsideAndOutsideTheFixedStep) {
    auto s = SceneObject::New("s")->AddComponent<Sampler>();
    Time::SetTimeScale(0.5f);
    // Ten frames of 0.02 are 0.2 seconds unscaled and 0.1 at half speed, which makes 0.1 / 0.02 =
    // 5 fixed steps.
    Frames(10, 0.02f);
    EXPECT_EQ(Time::frameCount(), 10);
    EXPECT_NEAR(Time::time(), 0.1, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
    EXPECT_NEAR(Time::realTime(), 0.2, 1e-6);  // the manual clock follows frames
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledFrameTime(), 0.02f);
    EXPECT_EQ(s->fixedSteps, 5);
    EXPECT_FLOAT_EQ(s->fixedDelta, 0.02f);  // deltaTime is the fixed step inside it
    // Inside a fixed step time() gives the fixed time, not the frame's.
    EXPECT_FLOAT_EQ(s->timeInFixed, s->fixedTimeSeen);
    EXPECT_NEAR(s->fixedTimeSeen, 0.1, 1e-6);
    EXPECT_FLOAT_EQ(s->updateDelta, 0.01f);
    EXPECT_FLOAT_EQ(s->updateUnscaled, 0.02f);
    EXPECT_NEAR(s->updateTime, 0.1, 1e-6);
    EXPECT_FALSE(s->inFixedDuringUpdate);

    // Zero is a valid scale and acts as a pause: only the unscaled time goes on, from 0.2 to 0.4.
    Time::SetTimeScale(0);
    Frames(10, 0.02f);
    EXPECT_EQ(s->fixedSteps, 5);  // scaled time stands still
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime(), 0.4, 1e-6);
}

TEST_F(TimeTest, RejectsBadSettings) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Being positive is not enough: 0.00005 is also refused as too short a step.
    for (float bad : {0.0f, -0.02f, 1e-30f, 0.00005f, nan, inf}) EXPECT_THROW(Time::SetFixedStep(bad), std::invalid_argument);
    for (float bad : {-1.0f, nan, inf}) EXPECT_THROW(Time::SetTimeScale(bad), std::invalid_argument);
    EXPECT_THROW(Time::SetClock(nullptr), std::invalid_argument);
    // The refused calls must have left the defaults untouched.
    EXPECT_FLOAT_EQ(Time::fixedStep(), 0.02f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeTest, TheDefaultManualClockSleepsByAdvancing) {
    // The sleep returns without waiting, having moved the clock forward by the time asked for.
    Time::Sleep(0.04);
    Time::Sleep(-1);  // nothing
    EXPECT_NEAR(Time::realTimeAsDouble(), 0.04, 1e-12);
    auto clock = std::make_shared<ManualClock>();
    clock->SetWallStart(std::chrono::sys_days{std::chrono::year{2023} / 5 / 6} + std::chrono::hours{7});
    Time::SetClock(clock);
    // Frames drives whichever clock is set: two of 0.25 seconds move the wall time from 7:00 to
    // half a second later.
    Frames(2, 0.25f);
    auto expected = std::chrono::sys_days{std::chrono::year{2023} / 5 / 6} + std::chrono::hours{7} +
                    std::chrono::milliseconds{500};
    EXPECT_EQ(Time::WallClockNow(), expected);
    // Frames advance the clock directly and do not go through Sleep.
    EXPECT_EQ(clock->sleepCount(), 0);
}

TEST_F(TimeTest, ABlockingManualClockWakesSleepersOnlyWhenAdvancedPastTheirWakeTime) {
    auto clock = std::make_shared<ManualClock>(ManualClock::SleepMode::Block, false);
    Time::SetClock(clock);
    // Atomic because the sleeping thread writes it while this one reads.
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Time::Sleep(0.015);
        woke = true;
    });
    while (clock->sleepCount() == 0) std::this_thread::yield();
    // The sleeper must be registered before the clock moves. If it began at 10 ms, it would wait
    // for 25 ms, the clock would stop at 20, and join would hang.
    clock->Advance(0.010);
    // A real pause, giving a thread that was woken too early the time to set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);  // 5 ms of clock time still to go
    // The clock now stands at 20 ms, past the wake time of 15.
    clock->Advance(0.010);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_NEAR(clock->Now(), 0.020, 1e-12);
    // A manual clock cannot be turned back.
    EXPECT_THROW(clock->Advance(-1), std::invalid_argument);
}

TEST_F(TimeTest, TheRealClockMovesForward) {
    RealClock clock;
    double a = clock.Now();
    // This really waits, for at least a millisecond, so the second reading must be larger.
    clock.Sleep(0.001);
    EXPECT_GT(clock.Now(), a);
    EXPECT_GE(clock.Now(), 0.001);
}

}  // namespace

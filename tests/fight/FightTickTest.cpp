/*
 * Checks the pacing and life cycle of FightTick by running it on its worker thread against a test
 * clock. The Lua table notes the tick's frame count at each update, so a test reads the whole
 * schedule back as a list such as 0,1,2. The runner stops once it is three frames ahead of the
 * client count and jumps to that count when it has fallen behind. The test thread steers it
 * through Lua calls and takes repeated 10 ms sleeps as the sign that it is waiting. A failed
 * update reaches the log only when the main loop is pumped.
 */
#include <gtest/gtest.h>

#include "FightTestSupport.h"
#include "core/CoreBindings.h"
#include "fight/FightBindings.h"
#include "fight/FightTick.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/Binder.h"
#include "platform/tasks/JavaVM.h"
#include "platform/tasks/ThreadClock.h"

using namespace fight_test;
using Engine::Lua::LuaEnv;

namespace {

// A main state whose script table records the frame count at every update. `delays[n]`
// makes update n "take" that many ms; `failAt` makes that update fail.
const char* kScript = R"(
tbl = { rec = {}, starts = 0, destroys = 0, tests = 0, delays = {} }
local function start(t) t.starts = t.starts + 1 end
local function update(t)
  t.rec[#t.rec + 1] = Test.Frame()
  local d = t.delays[#t.rec]
  if d then Test.Advance(d) end
  if t.failAt == #t.rec then error('tick broke') end
end
local function destroy(t) t.destroys = t.destroys + 1 end
tick = FightTick(tbl, start, update, destroy)
)";

// Owns one Lua state and the tick its script builds, both used by the test thread and the worker.
// TearDown has to end the worker before it takes the test clock away.
class FightTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlatformLog::SetMainThread();
        clock = std::make_shared<TestClock>();
        Engine::Tasks::ThreadClock::Set(clock);
        Engine::Lua::Require(env, &RegisterCoreBindings);
        Engine::Lua::Require(env, &RegisterFightBindings);
        env.DoString(kScript);
        tick = LuaTest::Value<std::shared_ptr<FightTick>>(env, "return tick");
        auto t = tick;
        auto c = clock;
        // These can be added after the script has run because update looks up Test by name at call
        // time, but they must be in place before the first Run.
        Engine::Lua::Function(env, "Test.Frame", [t] { return t->frameCount.load(); });
        Engine::Lua::Function(env, "Test.Advance", [c](int ms) { c->Advance(ms / 1000.0); });
    }
    void TearDown() override {
        if (tick->IsRunning()) {
            tick->Stop();
            EXPECT_TRUE(WaitFor([&] { return !tick->IsRunning(); }));
        }
        // Lets the loop run work still queued for the main thread, such as a failure report,
        // before the next test starts.
        Engine::Loop::RunFrame(0.02f);
        Engine::Tasks::ThreadClock::Set(nullptr);
    }

    std::string Rec() { return Str(env, "table.concat(tbl.rec, ',')"); }
    // The list is never cleared, so after a second Run this counts the updates of both runs.
    long long Updates() { return Int(env, "#tbl.rec"); }
    // Waits until the runner has made `n` updates and then waited a few turns.
    void WaitWaitingAfter(int n) {
        ASSERT_TRUE(WaitFor([&] { return Updates() >= n; })) << Rec();
        // Updates reaching n does not show that the runner has stopped there. Three further 10 ms
        // sleeps give it time to make an extra update, which the last check would catch. An update
        // taking 30 ms would also leave a 10 ms sleep, so such a delay would blur this signal.
        int waits = clock->Count(10);
        ASSERT_TRUE(WaitFor([&] { return clock->Count(10) >= waits + 3; }));
        EXPECT_EQ(Updates(), n) << Rec();
    }
    void Pump(const std::function<bool()>& until) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(WaitFor([&] {
            Engine::Loop::RunFrame(0.02f);
            return until();
        }));
    }

    Engine::LogCapture capture;
    LuaEnv env;
    std::shared_ptr<TestClock> clock;
    std::shared_ptr<FightTick> tick;
};

TEST_F(FightTickTest, StandsThreeFramesAheadAndJumpsToTheMainCountWhenBehind) {
    EXPECT_TRUE(Engine::Tasks::MainThreadDispatcher::initialized());  // the constructor did it
    env.DoString("tick:Run()");
    WaitWaitingAfter(3);
    EXPECT_EQ(Rec(), "0,1,2");
    EXPECT_EQ(Int(env, "tbl.starts"), 1);
    EXPECT_EQ(tick->frameCount.load(), 3);

    env.DoString("tick:AddClientFrameCount()");
    WaitWaitingAfter(4);
    EXPECT_EQ(tick->frameCount.load(), 4);
    // The main side counts to 10 while the runner is held, so it sees the nine at once.
    env.DoString("tick:Pause()");
    // One counted sleep may belong to a turn begun before the pause, so two are awaited.
    int waits = clock->Count(10);
    ASSERT_TRUE(WaitFor([&] { return clock->Count(10) >= waits + 2; }));
    env.DoString("for i = 1, 9 do tick:AddClientFrameCount() end tick:Resume()");
    // Four earlier updates plus four new ones. The runner still makes its update at 4, then finds
    // itself behind 10 and jumps, and 10, 11 and 12 use up the three-frame lead, leaving the count
    // at 13.
    WaitWaitingAfter(8);
    EXPECT_EQ(Rec(), "0,1,2,3,4,10,11,12");
    EXPECT_EQ(tick->frameCount.load(), 13);
}

// Delays go by update number, not by frame, so the 39 ms belongs to the second update, at frame
// 20.
TEST_F(FightTickTest, SleepsTheRestOfTheFramePeriod) {
    // Four updates run before it waits (the first jumps to the client count).
    env.DoString("tbl.delays = { 15, 39, 40, 55 } for i = 1, 20 do tick:AddClientFrameCount() end");
    clock->Record(true);
    env.DoString("tick:Run()");
    WaitWaitingAfter(4);
    auto sleeps = clock->Recorded();
    ASSERT_GE(sleeps.size(), 3u);
    // A sleep is what the update left of a 40 ms period: 40 - 15 = 25, then 40 - 39 = 1.
    EXPECT_EQ(sleeps[0], 25);
    EXPECT_EQ(sleeps[1], 1);
    EXPECT_EQ(sleeps[2], 10);  // nothing after 40 and 55 ms updates: the next sleep is a wait
    EXPECT_EQ(Rec(), "0,20,21,22");
}

TEST_F(FightTickTest, PauseHoldsUpdatesAndStopRunsDestroyOnTheWorker) {
    env.DoString("tick:AddClientFrameCount() tick:AddClientFrameCount() tick:Pause() tick:Run()");
    int waits = clock->Count(10);
    ASSERT_TRUE(WaitFor([&] { return clock->Count(10) >= waits + 3; }));
    EXPECT_EQ(Updates(), 0);
    // A pause holds back updates but not the start function.
    EXPECT_EQ(Int(env, "tbl.starts"), 1);
    env.DoString("tick:Resume()");
    WaitWaitingAfter(4);  // client count 2: updates at 0 (then at 2), 2, 3 and 4
    env.DoString("tick:Stop()");
    ASSERT_TRUE(WaitFor([&] { return !tick->IsRunning(); }));
    EXPECT_EQ(Int(env, "tbl.destroys"), 1);
    EXPECT_EQ(Engine::Tasks::JavaVM::attachCount(), 1);
    EXPECT_EQ(Engine::Tasks::JavaVM::detachCount(), 1);

    // Run again: frame count from 0, the client count kept.
    env.DoString("tick:Run()");
    WaitWaitingAfter(8);
    EXPECT_EQ(Rec(), "0,2,3,4,0,2,3,4");
    EXPECT_THROW(env.DoString("tick:Run()"), Engine::Lua::LuaException);  // still running
}

TEST_F(FightTickTest, AbortReachesTheRunnerAndSkipsDestroy) {
    env.DoString("tick:Run()");
    WaitWaitingAfter(3);
    ASSERT_TRUE(tick->Task1);
    env.DoString("tick:Abort()");
    // Abort lets go of the task at once, while the thread may still be winding down, hence the
    // wait that follows.
    EXPECT_FALSE(tick->Task1);
    ASSERT_TRUE(WaitFor([&] { return !tick->IsRunning(); }));
    EXPECT_TRUE(capture.Contains(Engine::LogKind::Info, "Thread was aborted before finishing"));
    EXPECT_EQ(Int(env, "tbl.destroys"), 0);
    // Error reports appear only when the loop runs, so without these frames the next check would
    // pass even if one were queued.
    for (int i = 0; i < 3; ++i) Engine::Loop::RunFrame(0.02f);
    EXPECT_FALSE(capture.Contains("Error executing task"));
    env.DoString("tick:Abort()");  // nothing held: nothing
}

TEST_F(FightTickTest, AFailedUpdateIsLoggedOnTheMainThread) {
    // The script records the frame before it raises the error, so the second update is listed
    // although it fails.
    env.DoString("tbl.failAt = 2 tick:Run()");
    ASSERT_TRUE(WaitFor([&] { return !tick->IsRunning(); }));
    EXPECT_FALSE(capture.Contains("Error executing task"));  // not before the loop pumps
    Pump([&] { return capture.Contains("Error executing task"); });
    auto records = capture.records();
    auto it = std::find_if(records.begin(), records.end(),
                           [](auto& r) { return r.message.find("Error executing task: ") == 0; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->type, Engine::LogKind::Error);
    EXPECT_TRUE(it->mainThread);
    EXPECT_NE(it->message.find("tick broke"), std::string::npos);
    EXPECT_EQ(it->message.back(), '\n');
    EXPECT_EQ(Int(env, "tbl.destroys"), 0);
}

TEST_F(FightTickTest, MainThreadAndWorkerShareTheStateWithoutOverlapping) {
    // The main thread keeps running the same state while the worker updates.
    env.DoString("tbl.work = 0 tick:Run() for i = 1, 200 do tick:AddClientFrameCount() end");
    int work = 0;
    ASSERT_TRUE(WaitFor([&] {
        env.DoString("tbl.work = tbl.work + 1 local x = {} for k = 1, 20 do x[k] = k end");
        // Each poll adds one on both the Lua and the C++ side, so the later comparison holds
        // wherever the loop stops and would expose a lost increment.
        return ++work >= 500 && Updates() >= 3;
    }));
    env.DoString("tick:Stop()");
    ASSERT_TRUE(WaitFor([&] { return !tick->IsRunning(); }));
    EXPECT_EQ(Int(env, "tbl.work"), work);
    EXPECT_EQ(Int(env, "tbl.destroys"), 1);
}

}  // namespace

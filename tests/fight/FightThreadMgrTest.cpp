#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FightTestSupport.h"
#include "core/AppConfig.h"
#include "core/composition/Main.h"
#include "core/log/LogUtil.h"
#include "core/registry/ShareObjectTranslator.h"
#include "fight/FightBindings.h"
#include "fight/FightThreadMgr.h"
#include "fight/channels/FightCSDataSet.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/lua/Binder.h"
#include "platform/tasks/BackgroundThread.h"
#include "platform/tasks/JavaVM.h"
#include "platform/tasks/ThreadClock.h"
#include "support/AppFixture.h"

using namespace fight_test;
using Engine::Lua::LuaEnv;
using Engine::Lua::LuaRef;

namespace {

// A fight module that counts what it is asked to do. The fight table may ask for slow
// steps (`delays[n]`: step n "takes" that many ms), a failing step (`failAt`), and a
// reference released from another thread in every step (`queueRelease`).
const char* kModule = R"(
loads = (loads or 0) + 1
inits, creates, disposes, steps = 0, 0, 0, 0
function GameLogicMain_Init() inits = inits + 1 end
function GameLogicMain_CreateFight(set, t)
  creates = creates + 1
  hadSet = set ~= nil
  fight = t
  steps = 0
end
function GameLogicMain_Update()
  steps = steps + 1
  if Test then threadName = Test.ThreadName() end
  local f = fight or {}
  if f.delays and f.delays[steps] then Test.Advance(f.delays[steps]) end
  if f.queueRelease then Test.QueueRelease() end
  if f.failAt == steps then error('step ' .. steps .. ' failed') end
end
function GameLogicMain_DisposeFight() disposes = disposes + 1 fight = nil end
)";

class FightThreadMgrTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock = std::make_shared<TestClock>();
        Engine::Tasks::ThreadClock::Set(clock);
        FightThreadMgr::UseMultiThread = true;
        WriteModule(kModule);
    }
    void TearDown() override {
        FightThreadMgr::Quit();
        for (auto& m : made) WaitThreadEnded(*m);
        FightThreadMgr::UseMultiThread = true;
        AppFixture::TearDown();
        Engine::Tasks::ThreadClock::Set(nullptr);
    }

    void WriteModule(const std::string& text) { downloaded.Write("Src/Module/Fight/GameLogicMain.lua", text); }

    // The manager, with the test's functions in its state.
    std::shared_ptr<FightThreadMgr> Make() {
        auto m = FightThreadMgr::inst();
        made.push_back(m);
        auto c = clock;
        Engine::Lua::Function(*m->luaEnv.load(), "Test.Advance", [c](int ms) { c->Advance(ms / 1000.0); });
        Engine::Lua::Function(*m->luaEnv.load(), "Test.ThreadName", [] { return Engine::Tasks::BackgroundThread::CurrentThreadName(); });
        // Drops a reference from another thread while this one holds the state: it is queued
        // until the state's next maintenance.
        Engine::Lua::Function(*m->luaEnv.load(), "Test.QueueRelease", [](lua_State* L) -> Engine::Lua::Pushed {
            lua_newtable(L);
            LuaRef ref = LuaRef::FromTop(L);
            std::thread([r = std::move(ref)]() mutable { r = LuaRef(); }).join();
            return {0};
        });
        return m;
    }

    static void WaitThreadEnded(FightThreadMgr& m) {
        if (m._fightThread) {
            EXPECT_TRUE(WaitFor([&] { return !m._fightThread->IsAlive(); }));
        }
    }

    // Waits until the fight thread stands at `frames` and has polled for a grant a few times
    // since: it is waiting, and would have stepped already if a frame were owed.
    void WaitIdleAt(FightThreadMgr& m, int frames) {
        ASSERT_TRUE(WaitFor([&] { return m.GetFrameCount() >= frames; })) << "frames " << m.GetFrameCount();
        int polls = clock->Count(2);
        ASSERT_TRUE(WaitFor([&] { return clock->Count(2) >= polls + 3; }));
        EXPECT_EQ(m.GetFrameCount(), frames);
    }

    void Grant(FightThreadMgr& m, int n) {
        for (int i = 0; i < n; ++i) m.UpdateClient();
    }

    static size_t Pending(LuaEnv& env) {
        std::lock_guard lock(env.core()->releaseMutex);
        return env.core()->pendingRelease.size();
    }

    std::shared_ptr<TestClock> clock;
    std::vector<std::shared_ptr<FightThreadMgr>> made;
};

TEST_F(FightThreadMgrTest, ThreeGrantsRunThreeStepsOnTheFightThreadThenItWaits) {
    auto m = Make();
    EXPECT_EQ(FightThreadMgr::inst(), m);
    EXPECT_EQ(Int(*m->luaEnv.load(), "loads"), 1);
    ASSERT_TRUE(m->_fightThread);
    EXPECT_EQ(m->_fightThread->name(), "FightThread");
    EXPECT_EQ(m->MainName.load(), "Module/Fight/GameLogicMain");
    EXPECT_EQ(m->sleepMS.load(), 2);

    m->CreateFight(nullptr, "{ name = 'arena' }");
    EXPECT_EQ(Int(*m->luaEnv.load(), "inits"), 1);  // CreateFight waited for Init
    EXPECT_EQ(Str(*m->luaEnv.load(), "fight.name"), "arena");
    EXPECT_EQ(Str(*m->luaEnv.load(), "hadSet"), "false");
    EXPECT_TRUE(m->IsFighting);
    EXPECT_EQ(m->GetFrameCount(), 0);

    EXPECT_EQ(m->UpdateClient(), 1);
    EXPECT_EQ(m->UpdateClient(), 2);
    EXPECT_EQ(m->UpdateClient(), 3);
    WaitIdleAt(*m, 3);
    EXPECT_EQ(Int(*m->luaEnv.load(), "steps"), 3);
    EXPECT_EQ(m->GetClientCount(), 3);
    EXPECT_EQ(Str(*m->luaEnv.load(), "threadName"), "FightThread");
    EXPECT_FALSE(m->HasError());
    EXPECT_EQ(Engine::Tasks::JavaVM::attachCount(), 1);

    FightThreadMgr::Quit();
    EXPECT_TRUE(m->Exited);
    WaitThreadEnded(*m);
    EXPECT_EQ(Engine::Tasks::JavaVM::detachCount(), 1);
}

TEST_F(FightThreadMgrTest, ASlowStepIsFollowedByExactlyOneCatchUpStep) {
    struct Case {
        int ms;
        int framesAfterOneGrant;
    };
    auto m = Make();
    for (auto c : {Case{40, 1}, Case{41, 2}, Case{1020, 2}}) {
        SCOPED_TRACE(c.ms);
        m->CreateFight(nullptr, "{ delays = { " + std::to_string(c.ms) + " } }");
        Grant(*m, 1);
        WaitIdleAt(*m, c.framesAfterOneGrant);
        EXPECT_EQ(m->GetClientCount(), 1);
        EXPECT_EQ(Int(*m->luaEnv.load(), "steps"), c.framesAfterOneGrant);
        // Ahead of the grant: the next grant only catches up with the fight side.
        Grant(*m, 1);
        WaitIdleAt(*m, std::max(2, c.framesAfterOneGrant));
        Grant(*m, 1);
        WaitIdleAt(*m, c.framesAfterOneGrant + 1 + (c.framesAfterOneGrant == 1 ? 1 : 0));
    }
}

TEST_F(FightThreadMgrTest, MaintenanceRunsAtEveryHundredthFrameAndAgainInItsCatchUpStep) {
    auto m = Make();
    // Step 201 (frame 200) is slow.
    m->CreateFight(nullptr, "{ queueRelease = true, delays = { [201] = 41 } }");
    auto pendingAfter = [&](int grants, int frames) {
        Grant(*m, grants);
        WaitIdleAt(*m, frames);
        return Pending(*m->luaEnv.load());
    };
    EXPECT_EQ(pendingAfter(1, 1), 0u);      // frame 0: released at once
    EXPECT_EQ(pendingAfter(1, 2), 1u);      // frame 1: waits
    EXPECT_EQ(pendingAfter(98, 100), 1u);   // frames 2..99
    EXPECT_EQ(pendingAfter(1, 101), 0u);    // frame 100
    EXPECT_EQ(pendingAfter(1, 102), 1u);    // frame 101
    EXPECT_EQ(pendingAfter(98, 200), 1u);
    EXPECT_EQ(pendingAfter(1, 202), 0u);    // frame 200 and its catch-up step both maintain
}

TEST_F(FightThreadMgrTest, GrantsGivenWhilePausedAllRunAfterResume) {
    auto m = Make();
    m->CreateFight(nullptr, "{}");
    FightThreadMgr::PauseFight();
    EXPECT_TRUE(m->IsPause);
    Grant(*m, 5);
    int pausedPolls = clock->Count(10);
    ASSERT_TRUE(WaitFor([&] { return clock->Count(10) >= pausedPolls + 3; }));
    EXPECT_EQ(m->GetFrameCount(), 0);
    FightThreadMgr::ResumeFight();
    EXPECT_FALSE(m->IsPause);
    WaitIdleAt(*m, 5);
    EXPECT_EQ(Int(*m->luaEnv.load(), "steps"), 5);
}

TEST_F(FightThreadMgrTest, AnErrorInAStepEndsTheThreadAndTheNextCreateFightStartsANewOne) {
    auto m = Make();
    m->CreateFight(nullptr, "{ failAt = 2 }");
    Grant(*m, 3);
    ASSERT_TRUE(WaitFor([&] { return m->HasError(); }));
    auto first = m->_fightThread;
    WaitThreadEnded(*m);
    EXPECT_NE(m->errorMsg().value_or("").find("step 2 failed"), std::string::npos) << *m->errorMsg();
    EXPECT_EQ(m->GetFrameCount(), 1);
    EXPECT_TRUE(m->IsFighting);  // flags stay as they were
    EXPECT_EQ(m->UpdateClient(), 4);

    m->CreateFight(nullptr, "{}");
    EXPECT_FALSE(m->HasError());
    EXPECT_NE(m->_fightThread, first);
    EXPECT_EQ(Int(*m->luaEnv.load(), "inits"), 2);
    EXPECT_EQ(m->GetClientCount(), 0);
    Grant(*m, 2);
    WaitIdleAt(*m, 2);
    EXPECT_FALSE(m->HasError());
}

TEST_F(FightThreadMgrTest, AnInitFailureOfTheRestartedThreadIsNotWiped) {
    WriteModule(std::string(kModule) + "function GameLogicMain_Init() error('init failed') end");
    auto m = Make();
    ASSERT_TRUE(WaitFor([&] { return m->HasError(); }));
    for (int round = 0; round < 2; ++round) {
        m->CreateFight(nullptr, "{}");
        // CreateFight waited for the new thread's Init, whose error it did not clear.
        EXPECT_TRUE(m->HasError());
        EXPECT_NE(m->errorMsg().value_or("").find("init failed"), std::string::npos);
        EXPECT_TRUE(m->IsFighting);
        WaitThreadEnded(*m);
    }
}

TEST_F(FightThreadMgrTest, CreateFightErrorsReachTheCallerAndStartNothing) {
    auto m = Make();
    EXPECT_THROW(m->CreateFight(nullptr, "{ unclosed"), Engine::Lua::LuaException);
    EXPECT_THROW(m->CreateFight(nullptr, "error('table text broke')"), Engine::Lua::LuaException);
    EXPECT_FALSE(m->IsFighting);
    EXPECT_EQ(Int(*m->luaEnv.load(), "creates"), 0);
    // Precompiled chunks are refused: the text is loaded as text only.
    std::string bytecode = "\x1bLua";
    EXPECT_THROW(m->CreateFight(nullptr, bytecode), Engine::Lua::LuaException);
    // A text that gives no table passes nil.
    m->CreateFight(nullptr, "42");
    EXPECT_EQ(Str(*m->luaEnv.load(), "fight"), "nil");
    EXPECT_TRUE(m->IsFighting);
    // A channel set reaches the scripts untouched.
    auto set = std::make_shared<FightCSDataSet>();
    m->CreateFight(set, "{}");
    EXPECT_EQ(Str(*m->luaEnv.load(), "hadSet"), "true");
}

TEST_F(FightThreadMgrTest, AMissingGlobalFailsTheCallThatNeedsIt) {
    WriteModule("function GameLogicMain_Init() end function GameLogicMain_CreateFight() end");
    auto m = Make();
    EXPECT_THROW(
        {
            try {
                m->DisposeFight();
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "attempt to call a nil value (global 'GameLogicMain_DisposeFight')");
                throw;
            }
        },
        std::runtime_error);
    m->CreateFight(nullptr, "{}");
    Grant(*m, 1);
    ASSERT_TRUE(WaitFor([&] { return m->HasError(); }));
    EXPECT_EQ(*m->errorMsg(), "attempt to call a nil value (global 'GameLogicMain_Update')");
}

TEST_F(FightThreadMgrTest, QuitDropsTheManagerAndTheNextReadMakesAFreshOne) {
    auto m1 = Make();
    m1->CreateFight(nullptr, "{}");
    Grant(*m1, 1);
    WaitIdleAt(*m1, 1);
    FightThreadMgr::Quit();
    EXPECT_TRUE(m1->Exited);
    WaitThreadEnded(*m1);
    FightThreadMgr::Quit();  // no manager: nothing
    FightThreadMgr::StopFight();
    FightThreadMgr::PauseFight();
    EXPECT_FALSE(m1->IsPause);

    auto m2 = Make();
    EXPECT_NE(m2, m1);
    EXPECT_NE(m2->luaEnv.load(), m1->luaEnv.load());
    EXPECT_FALSE(m2->Exited);
    EXPECT_EQ(Int(*m2->luaEnv.load(), "loads"), 1);
    EXPECT_NE(m2->_fightThread, m1->_fightThread);
    m2->CreateFight(nullptr, "{}");
    EXPECT_EQ(Int(*m2->luaEnv.load(), "inits"), 1);
    Grant(*m2, 2);
    WaitIdleAt(*m2, 2);
    // The old state was left open.
    EXPECT_EQ(Int(*m1->luaEnv.load(), "steps"), 1);
}

TEST_F(FightThreadMgrTest, StopFightHaltsStepsAndDisposeFightRunsOnTheCaller) {
    auto m = Make();
    m->CreateFight(nullptr, "{}");
    Grant(*m, 2);
    WaitIdleAt(*m, 2);
    FightThreadMgr::StopFight();
    EXPECT_FALSE(m->IsFighting);
    Grant(*m, 3);
    int idlePolls = clock->Count(10);
    ASSERT_TRUE(WaitFor([&] { return clock->Count(10) >= idlePolls + 3; }));
    EXPECT_EQ(m->GetFrameCount(), 2);
    m->DisposeFight();
    EXPECT_EQ(Int(*m->luaEnv.load(), "disposes"), 1);
    EXPECT_EQ(m->GetFrameCount(), 2);  // changes no counter
}

// Create, stop and dispose from one thread while the fight thread steps and a third thread
// grants: no entry into the fight state may overlap another, and no step may run on a
// disposed fight.
TEST_F(FightThreadMgrTest, CreateStopDisposeNeverOverlapAStep) {
    WriteModule(R"(
inside, overlaps, steps, lateSteps = false, 0, 0, 0
local function enter() if inside then overlaps = overlaps + 1 end inside = true end
local function leave() inside = false end
function GameLogicMain_Init() enter() leave() end
function GameLogicMain_CreateFight(set, t) enter() fight = t leave() end
function GameLogicMain_Update()
  enter()
  if fight == nil then lateSteps = lateSteps + 1 end
  steps = steps + 1
  for i = 1, 50 do local _ = {} end
  leave()
end
function GameLogicMain_DisposeFight() enter() fight = nil leave() end
)");
    auto m = Make();
    std::atomic<bool> done{false};
    std::thread granter([&] {
        while (!done) {
            m->UpdateClient();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        m->CreateFight(nullptr, "{ round = " + std::to_string(i) + " }");
        if (i % 4 == 0)
            EXPECT_TRUE(WaitFor([&] { return m->GetFrameCount() >= 1; }));  // stop in the middle of steps
        else
            for (int k = 0; k < i % 4; ++k) std::this_thread::yield();
        FightThreadMgr::StopFight();
        m->DisposeFight();
    }
    done = true;
    granter.join();
    EXPECT_FALSE(m->HasError()) << m->errorMsg().value_or("");
    EXPECT_EQ(Int(*m->luaEnv.load(), "overlaps"), 0);
    EXPECT_EQ(Int(*m->luaEnv.load(), "lateSteps"), 0);
    EXPECT_GT(Int(*m->luaEnv.load(), "steps"), 0);
}

// ---------------------------------------------------------------- with the application object

class FightWithMainTest : public FightThreadMgrTest {
protected:
    // Start, and one fixed step.
    std::shared_ptr<Main> StartMain(const std::string& script) { return Start(script, 0.02f); }
};

TEST_F(FightWithMainTest, SingleThreadModeStepsOncePerFixedStepOnTheMainThread) {
    StartMain("");
    FightThreadMgr::UseMultiThread = false;
    auto m = Make();
    EXPECT_FALSE(m->multiThread());
    EXPECT_EQ(Int(*m->luaEnv.load(), "inits"), 1);  // Init ran before inst returned
    EXPECT_FALSE(m->_fightThread);
    EXPECT_TRUE(m->_updateRoutine.isRunning());
    FightThreadMgr::UseMultiThread = true;  // fixed per manager: still the routine
    m->CreateFight(nullptr, "{ delays = { [4] = 41 } }");
    EXPECT_FALSE(m->_fightThread);

    Grant(*m, 3);
    Engine::Loop::RunFrame(0.02f);  // one fixed step: one step
    EXPECT_EQ(m->GetFrameCount(), 1);
    Engine::Loop::RunFrame(0.05f);  // two fixed steps, one grant left: one step
    EXPECT_EQ(m->GetFrameCount(), 3);
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(m->GetFrameCount(), 3);
    Grant(*m, 1);
    Engine::Loop::RunFrame(0.02f);  // step 4 is slow: its catch-up runs in the same fixed step
    EXPECT_EQ(m->GetFrameCount(), 5);
    EXPECT_EQ(Str(*m->luaEnv.load(), "threadName"), Engine::Tasks::BackgroundThread::CurrentThreadName());
    EXPECT_EQ(clock->Total(), 0);  // Sleep never blocked the main thread
    EXPECT_FALSE(m->_fightThread);
}

TEST_F(FightWithMainTest, SingleThreadModeErrorEndsTheRoutineAndTheNextCreateFightRestartsIt) {
    StartMain("");
    FightThreadMgr::UseMultiThread = false;
    auto m = Make();
    m->CreateFight(nullptr, "{ failAt = 1 }");
    Grant(*m, 2);
    Engine::Loop::RunFrame(0.02f);
    EXPECT_TRUE(m->HasError());
    EXPECT_NE(m->errorMsg().value_or("").find("step 1 failed"), std::string::npos);
    EXPECT_FALSE(m->_updateRoutine.isRunning());

    m->CreateFight(nullptr, "{}");
    EXPECT_FALSE(m->HasError());
    EXPECT_TRUE(m->_updateRoutine.isRunning());
    EXPECT_EQ(Int(*m->luaEnv.load(), "inits"), 2);
    Grant(*m, 1);
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(m->GetFrameCount(), 1);

    FightThreadMgr::Quit();
    Engine::Loop::RunFrame(0.02f);
    EXPECT_FALSE(m->_updateRoutine.isRunning());
}

TEST_F(FightWithMainTest, SingleThreadModeWithoutTheApplicationObjectIsAClearError) {
    FightThreadMgr::UseMultiThread = false;
    EXPECT_THROW(
        {
            try {
                FightThreadMgr::inst();
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find("no application object"), std::string::npos);
                throw;
            }
        },
        std::runtime_error);
}

// The main scripts drive a fight through the bindings; quitting the application ends it.
TEST_F(FightWithMainTest, MainScriptsGrantFramesAndQuitEndsTheFight) {
    auto main = StartMain(R"(
local mgr = FightThreadMgr.inst
mgr:CreateFight(nil, "{ name = 'from main' }")
function __G__UPDATE__(dt) granted = mgr:UpdateClient() end
)");
    auto m = FightThreadMgr::inst();
    made.push_back(m);
    for (int i = 0; i < 4; ++i) Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(Int(*main->luaEnv, "granted"), 5);
    ASSERT_TRUE(WaitFor([&] { return m->GetFrameCount() == 5; }));
    EXPECT_EQ(Str(*m->luaEnv.load(), "fight.name"), "from main");
    EXPECT_FALSE(m->HasError());

    Engine::Loop::Quit();
    EXPECT_TRUE(m->Exited);
    WaitThreadEnded(*m);
}

TEST_F(FightWithMainTest, DestroyingTheApplicationObjectStopsTheFight) {
    auto main = StartMain("");
    auto m = Make();
    m->CreateFight(nullptr, "{}");
    EXPECT_TRUE(m->IsFighting);
    Engine::Object::DestroyNow(main->sceneObject());
    EXPECT_FALSE(m->IsFighting);
    EXPECT_FALSE(m->Exited);
}

// ---------------------------------------------------------------- the main state and the fight state

// A manager made by the main scripts, with a body and a main-state handler for each of its
// callbacks, shared with the fight scripts through the object registry (index 0).
const char* kSharedManager = R"(
local Q = Quendal
ShareObjectTranslator.Clear()
m = Q.Physics2DWorldManager()
m:Init()
local function body(x)
  local def = Q.BodyDef()
  def.BodyType = Q.BodyType.Dynamic
  def.Position = Q.QnVector2(x, 0)
  local b = m:GetWorld():CreateBody(def)
  b:CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1))
  return b
end
a, b = body(0), body(0.5)
m:AddBody(a, 1)
m:AddBody(b, 2)
ranOnMain = 0
m:OnRemoveBody(function() ranOnMain = ranOnMain + 1 end)
m.OnCollisionDetected:Add(function() ranOnMain = ranOnMain + 1 end)
m.CheckCollisionEnabled = function() ranOnMain = ranOnMain + 1 return true end
ShareObjectTranslator.inst:AddObject(m)
)";

TEST_F(FightWithMainTest, AMainStateCallbackFromTheFightThreadIsRefusedWhileCreateFightWaitsForInit) {
    // The main module (run on the main thread, the main state's lock held) asks for the fight,
    // whose Init calls a main-state handler; CreateFight then waits for that Init. When the
    // first Init (started by `inst`) has already failed, CreateFight starts the runner again
    // and the second Init removes the other body, refused alike.
    WriteModule(R"(
inits = 0
function GameLogicMain_Init()
  inits = inits + 1
  local shared = ShareObjectTranslator.inst:GetObject(0)
  shared:RemoveBody(shared:GetBody(1) or shared:GetBody(2))
end
function GameLogicMain_CreateFight() created = true end
function GameLogicMain_Update() end
function GameLogicMain_DisposeFight() end
)");
    auto main = StartMain(std::string(kSharedManager) + R"(
mgr = FightThreadMgr.inst
mgr:CreateFight(nil, "{}")
created = true
)");
    auto m = FightThreadMgr::inst();
    made.push_back(m);
    EXPECT_EQ(Str(*main->luaEnv, "created"), "true");
    EXPECT_EQ(Int(*main->luaEnv, "ranOnMain"), 0);  // never on the fight thread
    ASSERT_TRUE(m->HasError());
    EXPECT_NE(m->errorMsg()->find(Engine::Lua::kStateBusyMessage), std::string::npos) << *m->errorMsg();
    EXPECT_EQ(Str(*m->luaEnv.load(), "created"), "true");
    ShareObjectTranslator::Clear();
}

TEST_F(FightWithMainTest, AMainStateCallbackFromAFightStepIsRefusedWhileDisposeFightWaits) {
    // Each step stops at a gate until the main thread holds the main state's lock, then
    // reaches one of the main state's handlers; the main thread meanwhile calls DisposeFight.
    std::atomic<bool> arrived{false}, mainHolds{false};
    WriteModule(R"(
disposes = 0
function GameLogicMain_Init() end
function GameLogicMain_CreateFight(set, t) fight = t end
function GameLogicMain_Update()
  local shared = ShareObjectTranslator.inst:GetObject(0)
  Test.Gate()
  if fight.call == 'remove' then shared:RemoveBody(shared:GetBody(1))
  elseif fight.call == 'step' then shared:UpdateStep()
  else shared:IsCollisionEnabled(shared:GetBody(1), shared:GetBody(2)) end
end
function GameLogicMain_DisposeFight() disposes = disposes + 1 end
)");
    for (const char* call : {"remove", "step", "rule"}) {
        SCOPED_TRACE(call);
        auto main = StartMain(kSharedManager);
        auto m = Make();
        made.push_back(m);
        Engine::Lua::Function(*m->luaEnv.load(), "Test.Gate", [&] {
            arrived = true;
            while (!mainHolds.load()) std::this_thread::yield();
        });
        arrived = false;
        mainHolds = false;
        m->CreateFight(nullptr, std::string("{ call = '") + call + "' }");
        m->UpdateClient();
        ASSERT_TRUE(WaitFor([&] { return arrived.load(); }));
        {
            Engine::Lua::StateLock hook(main->luaEnv->core().get());  // as in a hook of the main state
            mainHolds = true;
            FightThreadMgr::StopFight();
            m->DisposeFight();
        }
        EXPECT_EQ(Int(*m->luaEnv.load(), "disposes"), 1);
        EXPECT_EQ(Int(*main->luaEnv, "ranOnMain"), 0);
        ASSERT_TRUE(WaitFor([&] { return m->HasError(); }));
        EXPECT_NE(m->errorMsg()->find(Engine::Lua::kStateBusyMessage), std::string::npos) << *m->errorMsg();
        FightThreadMgr::Quit();
        WaitThreadEnded(*m);
        Engine::Object::DestroyNow(main->sceneObject());
        ShareObjectTranslator::Clear();
    }
}

TEST_F(FightThreadMgrTest, FieldsTheScriptsSetAreWrittenAndReadWhole) {
    // The main side rewrites the manager's settings while the fight thread reads them in
    // every step.
    WriteModule(R"(
bad, steps = 0, 0
function GameLogicMain_Init() end
function GameLogicMain_CreateFight() end
function GameLogicMain_Update()
  steps = steps + 1
  local mgr = FightThreadMgr.inst
  local name = mgr.MainName
  if not (name:match('^a*$') or name:match('^b*$') or name == 'Module/Fight/GameLogicMain') then bad = bad + 1 end
  if mgr.LockedTimeStep < 0 or mgr.maxDeltaFrameCount < 0 then bad = bad + 1 end
end
function GameLogicMain_DisposeFight() end
)");
    auto m = Make();
    auto fightEnv = m->luaEnv.load();
    LuaEnv mainEnv;
    RegisterFightBindings(mainEnv);
    m->CreateFight(nullptr, "{}");
    std::atomic<bool> done{false};
    std::thread granter([&] {
        while (!done) {
            m->UpdateClient();
            std::this_thread::yield();
        }
    });
    mainEnv.DoString(R"(
        local mgr = FightThreadMgr.inst
        for i = 1, 3000 do
          mgr.MainName = (i % 2 == 0 and 'a' or 'b'):rep(i % 100)
          mgr.LockedTimeStep = i
          mgr.maxDeltaFrameCount = i
          mgr.luaEnv = nil
        end)");
    // The loop can end before the fight thread has run a step on a busy machine: let it run one.
    for (int i = 0; i < 2000 && m->GetFrameCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done = true;
    granter.join();
    FightThreadMgr::StopFight();
    m->DisposeFight();
    EXPECT_FALSE(m->HasError()) << m->errorMsg().value_or("");
    EXPECT_GT(Int(*fightEnv, "steps"), 0);
    EXPECT_EQ(Int(*fightEnv, "bad"), 0);
    EXPECT_EQ(m->luaEnv.load(), nullptr);
    EXPECT_EQ(m->LockedTimeStep.load(), 3000);
}

}  // namespace

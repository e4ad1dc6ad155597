// The frame order, the life cycle of components, exception containment and the
// application moments.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TracedError.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class LoopTest : public EngineFixture {};

// The text is taken by value because a coroutine keeps its by-value parameters in its own frame,
// where they survive the suspension. The journal is only referenced and must still exist when the
// routine resumes.
Routine NoteAfterFrame(Journal& j, std::string what) {
    co_await NextFrame{};
    j.Add(what);
}
// Resumes in the fixed-step part of a frame, ahead of the updates, unlike the routine above.
Routine NoteAfterFixed(Journal& j, std::string what) {
    co_await WaitFixedStep{};
    j.Add(what);
}

TEST_F(LoopTest, RunFrameCallsEveryPhaseInTheDocumentedOrder) {
    auto a = SceneObject::New("a");
    auto r = a->AddComponent<Recorder>(j, "r");
    auto doomed = SceneObject::New("doomed");
    doomed->AddComponent<Recorder>(j, "d");
    Frames(1);  // starts r and d
    EXPECT_THAT(j.lines, ElementsAre("r.Awake", "r.OnEnable", "d.Awake", "d.OnEnable", "r.Start", "d.Start",
                                     "r.FixedUpdate", "d.FixedUpdate", "r.Update", "d.Update", "r.LateUpdate",
                                     "d.LateUpdate"));
    j.Clear();

    for (auto kind : {LoopHook::AfterFixedStep, LoopHook::BeforeUpdate, LoopHook::Render, LoopHook::Gui}) {
        static const char* names[] = {"hook.AfterFixedStep", "hook.BeforeUpdate", "hook.Render", "hook.Gui"};
        // The name is picked by the hook's numeric value, so the order of the table has to follow
        // the LoopHook values. The capture is evaluated when the lambda is made, which gives each
        // hook its own name.
        Loop::AddHook(kind, [this, name = names[static_cast<int>(kind)]] { j.Add(name); });
    }
    a->AddComponent<Recorder>(j, "n");  // its Start is pending for the next frame
    r->StartRoutine(NoteAfterFrame(j, "routine.frame"));
    r->StartRoutine(NoteAfterFixed(j, "routine.fixed"));
    Loop::CallLater(0, [this] { j.Add("later"); });
    Loop::Post([this] { j.Add("posted"); });
    // Destroying is only queued here, so the object still takes part in the whole next frame.
    Object::Destroy(doomed);
    // Adding "n" has already written its Awake and OnEnable. They are dropped so that the list
    // below holds just the one frame.
    j.Clear();

    Frames(1);
    // Pending starts come first, then the fixed step with its hook and waiting routines, then the
    // updates. Frame routines, delayed calls and posted calls run between Update and LateUpdate,
    // and the queued destruction comes after the last hook.
    EXPECT_THAT(j.lines,
                ElementsAre("n.Start", "r.FixedUpdate", "d.FixedUpdate", "n.FixedUpdate", "hook.AfterFixedStep",
                            "routine.fixed", "hook.BeforeUpdate", "r.Update", "d.Update", "n.Update",
                            "routine.frame", "later", "posted", "r.LateUpdate", "d.LateUpdate", "n.LateUpdate",
                            "hook.Render", "hook.Gui", "d.OnDisable", "d.OnDestroy"));
    EXPECT_FALSE(doomed->IsAlive());
}

// The execution order is set per type, so the test needs three distinct types that otherwise
// behave alike.
struct First : Recorder {
    using Recorder::Recorder;
};
struct Second : Recorder {
    using Recorder::Recorder;
};
struct Third : Recorder {
    using Recorder::Recorder;
};

TEST_F(LoopTest, ExecutionOrderIsPriorityThenCreationOrder) {
    // Lower values run first and a type without a setting counts as 0. That gives s1 (-10), then
    // f1 and f2 (0, in creation order), then t1 (5), whichever object they sit on.
    Loop::SetExecutionOrder<Second>(-10);
    Loop::SetExecutionOrder<Third>(5);
    auto go = SceneObject::New("go");
    go->AddComponent<First>(j, "f1");
    go->AddComponent<Third>(j, "t1");
    SceneObject::New("other")->AddComponent<Second>(j, "s1");
    go->AddComponent<First>(j, "f2");
    j.Clear();
    Frames(1, 0.0f);  // no fixed step
    std::vector<std::string> starts(j.lines.begin(), j.lines.begin() + 4);
    std::vector<std::string> updates(j.lines.begin() + 4, j.lines.begin() + 8);
    EXPECT_THAT(starts, ElementsAre("s1.Start", "f1.Start", "f2.Start", "t1.Start"));
    EXPECT_THAT(updates, ElementsAre("s1.Update", "f1.Update", "f2.Update", "t1.Update"));

    Loop::SetExecutionOrder<Third>(-20);  // takes effect at the next phase
    j.Clear();
    Frames(1, 0.0f);
    EXPECT_EQ(j.lines.front(), "t1.Update");
    EXPECT_EQ(Loop::GetExecutionOrder(typeid(Third)), -20);
    EXPECT_EQ(Loop::GetExecutionOrder(typeid(First)), 0);
}

TEST_F(LoopTest, AddingRunsAwakeAndEnableAtOnceAndStartOnceBeforeTheFirstCallback) {
    auto go = SceneObject::New("go");
    go->AddComponent<Recorder>(j, "r");
    EXPECT_THAT(j.lines, ElementsAre("r.Awake", "r.OnEnable"));
    j.Clear();
    Frames(3);
    // Start appears in the first frame only, and each 0.02 s frame brings one fixed step.
    EXPECT_THAT(j.lines, ElementsAre("r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate", "r.FixedUpdate",
                                     "r.Update", "r.LateUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"));
}

// Adds a recorder from inside a moment.
class Spawner : public Behaviour {
public:
    explicit Spawner(Journal& j) : _j(j) {}
    void Update() override {
        // The guard keeps this to a single recorder; without it each update would add another one
        // and its moments would mix into the expected list.
        if (!_done) sceneObject()->AddComponent<Recorder>(_j, "late");
        _done = true;
    }

private:
    Journal& _j;
    bool _done = false;
};

TEST_F(LoopTest, AComponentAddedDuringAFrameGetsNoCallbackBeforeItsStartNextFrame) {
    // The recorder is added in the middle of Update. It wakes at once, but the same frame's
    // LateUpdate passes it by because it has not started.
    SceneObject::New("go")->AddComponent<Spawner>(j);
    Frames(1);
    EXPECT_THAT(j.lines, ElementsAre("late.Awake", "late.OnEnable"));  // no LateUpdate yet
    j.Clear();
    Frames(1);
    EXPECT_THAT(j.lines, ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"));
}

TEST_F(LoopTest, InactiveObjectsWakeAtFirstActivationAndDisabledComponentsWaitToStart) {
    auto go = SceneObject::New("go");
    go->SetActive(false);
    auto r = go->AddComponent<Recorder>(j, "r");
    Frames(2);
    EXPECT_THAT(j.lines, IsEmpty());

    // The component is disabled before its object is first activated, which separates Awake, tied
    // to the object, from OnEnable and Start, tied to the component as well.
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_THAT(j.lines, ElementsAre("r.Awake"));  // awake runs even while disabled
    Frames(2);
    EXPECT_THAT(j.lines, ElementsAre("r.Awake"));  // no start while disabled

    r->SetEnabled(true);
    r->SetEnabled(true);  // no change, no second OnEnable
    Frames(1);
    EXPECT_THAT(j.lines, ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                     "r.LateUpdate"));
    j.Clear();
    go->SetActive(false);
    go->SetActive(false);
    r->SetEnabled(false);  // already off through the object: nothing more
    go->SetActive(true);   // the component is disabled: no OnEnable
    r->SetEnabled(true);
    // The single OnDisable comes from the first SetActive(false), and the single OnEnable from the
    // last call, when both the object and the component are on again.
    EXPECT_THAT(j.lines, ElementsAre("r.OnDisable", "r.OnEnable"));
}

TEST_F(LoopTest, DeactivatingAParentDisablesItsDescendantsInHierarchyOrder) {
    auto parent = SceneObject::New("parent");
    auto child = SceneObject::New("child");
    auto grandchild = SceneObject::New("grandchild");
    child->transform()->SetParent(parent->transform());
    grandchild->transform()->SetParent(child->transform());
    parent->AddComponent<Recorder>(j, "p");
    child->AddComponent<Recorder>(j, "c");
    grandchild->AddComponent<Recorder>(j, "g");
    // This disables the child and the grandchild now; the clear below removes those lines.
    child->SetActive(false);
    j.Clear();

    parent->SetActive(false);
    EXPECT_THAT(j.lines, ElementsAre("p.OnDisable"));  // the others were already inactive
    j.Clear();
    child->SetActive(true);  // still under an inactive parent
    EXPECT_THAT(j.lines, IsEmpty());
    // The child's own flag was switched on while its parent was off, so it takes effect now. One
    // call wakes the whole branch, parents before children.
    parent->SetActive(true);
    EXPECT_THAT(j.lines, ElementsAre("p.OnEnable", "c.OnEnable", "g.OnEnable"));
    EXPECT_TRUE(grandchild->activeInScene());

    // Moving an object under an inactive parent disables it.
    auto inactive = SceneObject::New("inactive");
    inactive->SetActive(false);
    j.Clear();
    // Moving the child takes its grandchild along, and both are told, again from the top down.
    child->transform()->SetParent(inactive->transform());
    EXPECT_THAT(j.lines, ElementsAre("c.OnDisable", "g.OnDisable"));
}

TEST_F(LoopTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    auto parent = SceneObject::New("parent");
    auto child = SceneObject::New("child");
    child->transform()->SetParent(parent->transform());
    auto pr = parent->AddComponent<Recorder>(j, "p");
    auto cr = child->AddComponent<Recorder>(j, "c");
    Frames(1);
    j.Clear();

    Object::Destroy(parent);
    Object::Destroy(parent);  // queued once
    // Until the frame ends the object counts as alive and its child can still be found by name.
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_EQ(SceneObject::Find("child"), child);
    Frames(1);
    // Both objects get their full last frame. At its end the whole branch is disabled first and
    // only then destroyed, so no OnDestroy runs while a relative is still enabled.
    EXPECT_THAT(j.lines, ElementsAre("p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                                     "c.LateUpdate", "p.OnDisable", "c.OnDisable", "p.OnDestroy",
                                     "c.OnDestroy"));
    EXPECT_FALSE(parent->IsAlive());
    EXPECT_FALSE(child->IsAlive());
    EXPECT_FALSE(cr->IsAlive());
    EXPECT_EQ(SceneObject::Find("child"), nullptr);
    // The handles stay valid objects; using them is a clear error.
    EXPECT_EQ(child->name(), "child");
    // Reading the name still works, but anything that would use or change the dead object throws
    // instead of being ignored.
    EXPECT_THROW(child->FindComponent<Recorder>(), DestroyedObjectError);
    EXPECT_THROW(child->SetActive(true), DestroyedObjectError);
    EXPECT_THROW(cr->StartRoutine(NoteAfterFixed(j, "x")), DestroyedObjectError);
    // A dead component still gives its owner; it is the owner, dead as well, that refuses the new
    // component.
    EXPECT_THROW(cr->sceneObject()->AddComponent<Recorder>(j, "y"), DestroyedObjectError);
    j.Clear();
    Frames(1);
    Object::Destroy(parent);  // already gone: ignored
    EXPECT_THAT(j.lines, IsEmpty());
}

TEST_F(LoopTest, DestroyNowOfAComponentRunsItsMomentsAndRemovesIt) {
    auto go = SceneObject::New("go");
    auto r = go->AddComponent<Recorder>(j, "r");
    go->AddComponent<Recorder>(j, "other");
    j.Clear();
    // Unlike Destroy, this runs the moments before the call returns, with no frame in between.
    Object::DestroyNow(r);
    EXPECT_THAT(j.lines, ElementsAre("r.OnDisable", "r.OnDestroy"));
    EXPECT_FALSE(r->IsAlive());
    EXPECT_EQ(go->FindComponents<Recorder>().size(), 1u);
    EXPECT_EQ(r->sceneObject(), go);  // the owner is still reachable
    Frames(1);
    // The first two lines are left from before the frame. The removed recorder never started, so
    // only the other one goes on to Start.
    EXPECT_THAT(j.lines, ElementsAre("r.OnDisable", "r.OnDestroy", "other.Start", "other.FixedUpdate",
                                     "other.Update", "other.LateUpdate"));
    // A transform cannot be destroyed on its own, as its object depends on having one.
    EXPECT_THROW(Object::Destroy(go->transform()), std::invalid_argument);
}

TEST_F(LoopTest, ObjectsThatNeverWokeGetNoDestroyMoments) {
    auto go = SceneObject::New("go");
    // The object is switched off before the recorder is added, so Awake never runs. OnDisable and
    // OnDestroy are only sent to components that woke.
    go->SetActive(false);
    go->AddComponent<Recorder>(j, "r");
    Object::DestroyNow(go);
    EXPECT_THAT(j.lines, IsEmpty());
    EXPECT_FALSE(go->IsAlive());
}

TEST_F(LoopTest, LoadSceneKeepsSurviveSceneLoadsRootsWithTheirChildren) {
    auto kept = SceneObject::New("kept");
    auto keptChild = SceneObject::New("keptChild");
    keptChild->transform()->SetParent(kept->transform());
    auto plain = SceneObject::New("plain");
    auto plainChild = SceneObject::New("plainChild");
    plainChild->transform()->SetParent(plain->transform());
    plain->AddComponent<Recorder>(j, "plain");
    kept->AddComponent<Recorder>(j, "kept");

    SceneObject::SurviveSceneLoads(*plainChild);  // not a root: a warning, no effect
    EXPECT_TRUE(log.Contains(LogKind::Warning, "SurviveSceneLoads only works for root SceneObjects"));
    SceneObject::SurviveSceneLoads(*kept);
    // The child was never marked itself; it is kept because its root is.
    EXPECT_TRUE(SceneObject::IsSurviveSceneLoads(*keptChild));
    EXPECT_FALSE(SceneObject::IsSurviveSceneLoads(*plainChild));

    int firstLoadHooks = 0;
    Loop::AddHook(LoopHook::AfterFirstSceneLoad, [&] { ++firstLoadHooks; });
    j.Clear();
    std::shared_ptr<SceneObject> built;
    // Loading destroys the objects of the old scene, while what the given function builds is alive
    // when the call returns. The kept recorder writes nothing, so it is neither disabled nor
    // enabled again by the load.
    Loop::LoadScene([&] { built = SceneObject::New("built"); });
    EXPECT_THAT(j.lines, ElementsAre("plain.OnDisable", "plain.OnDestroy"));
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_TRUE(keptChild->IsAlive());
    EXPECT_FALSE(plain->IsAlive());
    EXPECT_FALSE(plainChild->IsAlive());
    EXPECT_TRUE(built->IsAlive());
    EXPECT_EQ(firstLoadHooks, 1);

    // A kept child moved out to the root stays in the kept set; one moved under a plain
    // object joins that object's scene.
    keptChild->transform()->SetParent(nullptr);
    EXPECT_TRUE(SceneObject::IsSurviveSceneLoads(*keptChild));
    // Being kept ends once the object hangs under a root that is not kept, so the next load
    // destroys it together with "built".
    kept->transform()->SetParent(built->transform());
    EXPECT_FALSE(SceneObject::IsSurviveSceneLoads(*kept));
    // A load without a builder function just clears the scene; the kept child, now a root, is the
    // one that stays.
    Loop::LoadScene();
    EXPECT_TRUE(keptChild->IsAlive());
    EXPECT_FALSE(built->IsAlive());
    EXPECT_FALSE(kept->IsAlive());
    EXPECT_EQ(firstLoadHooks, 1);  // only after the first load
}

TEST_F(LoopTest, ApplicationMomentsReachEveryAwokenComponentOnChangeOnly) {
    auto go = SceneObject::New("go");
    auto r = go->AddComponent<Recorder>(j, "r");
    r->SetEnabled(false);  // disabled components hear them too
    auto asleep = SceneObject::New("asleep");
    // This component never wakes, so its tag must not show up in the journal.
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>(j, "never");
    j.Clear();

    Loop::SetPaused(true);
    Loop::SetPaused(true);
    Loop::SetPaused(false);
    Loop::SetFocus(true);  // focus starts true: no change
    Loop::SetFocus(false);
    // The repeated pause and the SetFocus(true) leave no line, because a moment is sent only when
    // the value differs from the current one.
    EXPECT_THAT(j.lines, ElementsAre("r.Pause(true)", "r.Pause(false)", "r.Focus(false)"));
    EXPECT_FALSE(Loop::paused());
    EXPECT_FALSE(Loop::focused());
}

// Asks the application to quit from its update.
class Quitter : public Behaviour {
public:
    void Update() override { Application::Quit(); }
};

TEST_F(LoopTest, QuitCallsTheQuitMomentThenDestroysEverything) {
    auto a = SceneObject::New("a");
    auto kept = SceneObject::New("kept");
    SceneObject::SurviveSceneLoads(*kept);
    a->AddComponent<Recorder>(j, "a");
    kept->AddComponent<Recorder>(j, "k");
    kept->AddComponent<Quitter>();
    Frames(1);
    EXPECT_TRUE(Loop::hasQuit());
    // The journal also holds the starts and updates of the frame, so only the last six lines are
    // compared. Every Quit comes before the first destruction, and kept objects are not spared.
    std::vector<std::string> tail(j.lines.end() - 6, j.lines.end());
    EXPECT_THAT(tail, ElementsAre("a.Quit", "k.Quit", "a.OnDisable", "a.OnDestroy", "k.OnDisable", "k.OnDestroy"));
    EXPECT_FALSE(a->IsAlive());
    EXPECT_FALSE(kept->IsAlive());
}

TEST_F(LoopTest, ExceptionsEscapingAnyCallbackAreLoggedAndTheLoopGoesOn) {
    // One way for a callback to throw: a label for failure output, the setup that provokes the
    // throw, and the text expected in the log.
    struct Case {
        const char* where;
        std::function<void(Journal&)> arrange;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Awake", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "Awake"); },
         "x failed in Awake"},
        {"OnEnable", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "OnEnable"); },
         "x failed in OnEnable"},
        {"Start", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "Start"); },
         "x failed in Start"},
        {"FixedUpdate", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "FixedUpdate"); },
         "x failed in FixedUpdate"},
        {"Update", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "Update"); },
         "x failed in Update"},
        {"LateUpdate", [](Journal& j) { SceneObject::New("x")->AddComponent<Recorder>(j, "x", "LateUpdate"); },
         "x failed in LateUpdate"},
        {"OnDestroy",
         [](Journal& j) {
             auto go = SceneObject::New("x");
             go->AddComponent<Recorder>(j, "x", "OnDestroy");
             // The destruction is carried out at the end of the first frame, so the exception is
             // raised inside the loop and not in this call.
             Object::Destroy(go);
         },
         "x failed in OnDestroy"},
        {"delayed call", [](Journal&) { Loop::CallLater(0, [] { throw std::runtime_error("late boom"); }); },
         "late boom"},
        {"posted call", [](Journal&) { Loop::Post([] { throw std::runtime_error("posted boom"); }); },
         "posted boom"},
        {"hook", [](Journal&) { Loop::AddHook(LoopHook::Render, [] { throw std::runtime_error("hook boom"); }); },
         "hook boom"},
        {"non-standard throw", [](Journal&) { Loop::Post([] { throw 42; }); }, "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case starts from an empty engine. Without this, a hook or component of an earlier
        // case would go on failing here, and with the old log its message could be mistaken for
        // the one expected.
        Loop::ResetForTests();
        log.Clear();
        j.Clear();
        auto witness = SceneObject::New("witness");
        // In the Awake and OnEnable cases the throw happens during AddComponent itself. Nothing
        // here catches it, so it has to be contained and logged inside that call.
        c.arrange(j);
        witness->AddComponent<Recorder>(j, "w");  // added after the failing part: runs after it
        // The first frame meets the failure and the second shows that the loop still runs
        // afterwards.
        Frames(2);
        EXPECT_TRUE(log.Contains(LogKind::Exception, c.message));
        // The witness saw both frames in full.
        EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "w.LateUpdate"), 2);
    }
}

TEST_F(LoopTest, AnEscapingErrorWithAStackIsLoggedWithThatStack) {
    // The error carries its message and its stack separately, and they have to arrive in separate
    // fields of a single log record.
    Loop::Post([] { throw TracedError("script failed", "stack traceback:\n\tMain.lua:3"); });
    Frames(1);
    auto records = log.records();
    // This stops the test on a mismatch, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, LogKind::Exception);
    EXPECT_EQ(records[0].message, "script failed");
    EXPECT_EQ(records[0].stackTrace, "stack traceback:\n\tMain.lua:3");
}

TEST_F(LoopTest, RejectsBadFrameTimesAndReentry) {
    EXPECT_THROW(Loop::RunFrame(-0.01f), std::invalid_argument);
    EXPECT_THROW(Loop::RunFrame(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Loop::RunFrame(std::numeric_limits<float>::infinity()), std::invalid_argument);
    // The bad times were turned down before a frame was counted.
    EXPECT_EQ(Time::frameCount(), 0);

    struct Reenter : Behaviour {
        // The inner call throws, and the exception leaves Update like any other: it is logged, the
        // outer frame completes and the count ends at 1.
        void Update() override { Loop::RunFrame(0.02f); }
    };
    SceneObject::New("r")->AddComponent<Reenter>();
    Frames(1);
    EXPECT_TRUE(log.Contains(LogKind::Exception, "Loop::RunFrame called from inside a frame"));
    EXPECT_EQ(Time::frameCount(), 1);
}

TEST_F(LoopTest, DelayedCallsFollowScaledTimeAndCanBeCancelledOrOutlivedByTheirOwner) {
    std::vector<int> order;
    // The calls run by due time and not by the order they were added. Each number is its delay in
    // hundredths of a second, except for the negative ones, which must never appear, and the 100
    // below.
    Loop::CallLater(0.05, [&] { order.push_back(5); });
    Loop::CallLater(0.03, [&] { order.push_back(3); });
    int cancelled = Loop::CallLater(0.01, [&] { order.push_back(-1); });
    Loop::CancelCall(cancelled);
    auto owner = SceneObject::New("owner");
    // The call is tied to its owner and is dropped because the owner is destroyed before it falls
    // due.
    Loop::CallLater(0.01, [&] { order.push_back(-2); }, owner);
    Object::DestroyNow(owner);
    Loop::CallLater(0, [&] {
        order.push_back(0);
        Loop::CallLater(0, [&] { order.push_back(100); });  // waits for the next phase
    });

    // Time is now 0.02, when the two calls at 0.01 would have run had they not been cancelled or
    // lost their owner.
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0}));
    Frames(1);  // t = 0.04
    // The nested call was already due in the previous frame, so it comes before the one due at
    // 0.03.
    EXPECT_EQ(order, (std::vector<int>{0, 100, 3}));
    // At half speed a 0.02 s frame adds only 0.01 s of scaled time, which just reaches the call
    // due at 0.05.
    Time::SetTimeScale(0.5f);
    Frames(1);  // t = 0.05
    EXPECT_EQ(order, (std::vector<int>{0, 100, 3, 5}));
    // A NaN delay has no place in an order by time, since every ordering comparison with NaN is
    // false, so it is refused when the call is made.
    EXPECT_THROW(Loop::CallLater(std::nan(""), [] {}), std::invalid_argument);
}

TEST_F(LoopTest, PostedCallsFromOtherThreadsRunOnTheMainThreadInTheNextFrame) {
    constexpr int kThreads = 4, kPerThread = 250;
    std::atomic<int> ran{0};
    std::atomic<bool> offMain{false};
    auto mainId = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
                Loop::Post([&] {
                    // The thread is noted inside the posted call, so the check is about where it
                    // runs and not where it was posted. The flag and the counter are atomic
                    // because a wrong loop could touch them from several threads.
                    if (std::this_thread::get_id() != mainId) offMain = true;
                    ++ran;
                });
        });
    for (auto& t : threads) t.join();
    // All 1000 calls are queued by now, yet posting alone has run none of them.
    EXPECT_EQ(ran, 0);
    Frames(1);
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_FALSE(offMain);

    // A call posted while the queue is pumped waits for the next frame.
    Loop::Post([&] { Loop::Post([&] { ran = -1; }); });
    // This frame runs the outer call, which queues the inner one. The counter is unchanged until
    // the frame after, so a call that keeps posting itself cannot hold up a frame.
    Frames(1);
    EXPECT_EQ(ran, kThreads * kPerThread);
    Frames(1);
    EXPECT_EQ(ran, -1);
}

TEST_F(LoopTest, RemovedHooksStopRunningEvenWithinTheSamePass) {
    int second = 0;
    int secondId = 0;
    // The id is captured by reference because the second hook does not exist yet. It is read when
    // this hook runs, which is before the second one, as hooks run in the order they were added.
    Loop::AddHook(LoopHook::Gui, [&] { Loop::RemoveHook(secondId); });
    secondId = Loop::AddHook(LoopHook::Gui, [&] { ++second; });
    Frames(1);
    EXPECT_EQ(second, 0);
}

TEST_F(LoopTest, ResetForTestsForgetsEverythingWithoutCallingComponents) {
    auto go = SceneObject::New("go");
    auto r = go->AddComponent<Recorder>(j, "r");
    Loop::CallLater(0, [&] { j.Add("late"); });
    Loop::Post([&] { j.Add("posted"); });
    Loop::AddHook(LoopHook::Render, [&] { j.Add("hook"); });
    Loop::SetPaused(true);
    // The frames move the clock and the frame count away from zero, so the checks after the reset
    // mean something.
    Frames(3);
    j.Clear();

    Loop::ResetForTests();
    // The objects are dead after the reset, but no OnDisable or OnDestroy was sent to them.
    EXPECT_THAT(j.lines, IsEmpty());
    EXPECT_FALSE(go->IsAlive());
    EXPECT_FALSE(r->IsAlive());
    EXPECT_FALSE(Loop::paused());
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(SceneObject::Find("go"), nullptr);
    // A further frame stays silent too: neither the hook nor the recorder is registered any
    // longer.
    Frames(1);
    EXPECT_THAT(j.lines, IsEmpty());
}

}  // namespace

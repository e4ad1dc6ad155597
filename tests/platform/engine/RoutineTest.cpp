// Routines: where each wait resumes, nesting, errors, and dying with the host.
#include <gmock/gmock.h>

#include "EngineTestSupport.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;

namespace {

// Pins down the frame in which each kind of wait resumes a coroutine, and what ends one early.
// Small routines write lines, mostly stamped with the frame number, into the journal; a test
// starts them on the host, runs frames and compares the lines exactly. The numbers are absolute
// and count from 0 before the first frame, so a later part of a test carries on from the frames
// already run. Tests that loop over cases reset the loop and call SetUp again to get a fresh host.
class RoutineTest : public EngineFixture {
protected:
    // The base fixture goes first, since the object is created in the engine state it prepares.
    // Tests also call this directly after Loop::ResetForTests, which replaces go and host.
    void SetUp() override {
        EngineFixture::SetUp();
        go = SceneObject::New("host");
        host = go->AddComponent<Behaviour>();
    }
    std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

    std::shared_ptr<SceneObject> go;
    std::shared_ptr<Behaviour> host;
};

// Records its own destruction, to see a routine's frame go.
struct Sentinel {
    Journal& j;
    ~Sentinel() { j.Add("locals destroyed"); }
};

// The coroutine's frame keeps only a reference to the journal, so the journal has to outlive the
// routine. The same holds for the other routines here that take one.
Routine TwoFrames(Journal& j) {
    j.Add("begin@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    j.Add("one@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    j.Add("two@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, TheFirstStepRunsInsideStartRoutineAndEachFrameWaitResumesNextFrame) {
    auto c = host->StartRoutine(TwoFrames(j));
    EXPECT_THAT(j.lines, ElementsAre("begin@0"));
    EXPECT_TRUE(c.isRunning());
    // Two frames would finish the routine; the third shows that nothing is resumed after its end.
    Frames(3);
    EXPECT_THAT(j.lines, ElementsAre("begin@0", "one@1", "two@2"));
    EXPECT_FALSE(c.isRunning());
}

// Starts TwoFrames from its first Update.
class StartsInUpdate : public Behaviour {
public:
    explicit StartsInUpdate(Journal& j) : _j(j) {}
    void Update() override {
        // The check on the frame number keeps Update from starting another routine in every later
        // frame.
        if (Time::frameCount() == 1) StartRoutine(TwoFrames(_j));
    }

private:
    Journal& _j;
};

TEST_F(RoutineTest, AFrameWaitBegunDuringUpdateDoesNotResumeInTheSameFrame) {
    go->AddComponent<StartsInUpdate>(j);
    Frames(3);
    // The routine begins inside Update of frame 1. If waits begun there were served in the same
    // frame, the second line would read one@1.
    EXPECT_THAT(j.lines, ElementsAre("begin@1", "one@2", "two@3"));
}

// The caller's variable stays untouched until the wait ends, so a starting value of -1 means that
// the routine is still waiting.
Routine ResumeFrameAfter(WaitSeconds w, int& frame) {
    co_await w;
    frame = Time::frameCount();
}

TEST_F(RoutineTest, WaitSecondsCountsScaledTimeAndWaitsAtLeastOneFrame) {
    struct Case {
        float seconds, dt, scale;
        int frame;
    };
    // Expected frame is the wait divided by the scaled frame time, rounded up: 0.1 / 0.02 = 5, at
    // half speed 0.1 / 0.01 = 10, and 0.05 needs 3 because two frames give only 0.04. Zero and
    // negative waits still take one frame.
    for (auto c : {Case{0.1f, 0.02f, 1, 5}, Case{0.1f, 0.02f, 0.5f, 10}, Case{0.05f, 0.02f, 1, 3},
                   Case{0, 0.02f, 1, 1}, Case{-1, 0.02f, 1, 1}, Case{1, 0.1f, 1, 10}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at dt " << c.dt << " scale " << c.scale);
        // The expected frames are absolute, so the count has to start from 0 again for each case,
        // and the host has to be made anew after the reset.
        Loop::ResetForTests();
        SetUp();
        Time::SetTimeScale(c.scale);
        int frame = -1;
        host->StartRoutine(ResumeFrameAfter(WaitSeconds{c.seconds}, frame));
        // The limit of 50 keeps a routine that never resumes from hanging the test; frame then
        // stays -1 and the check below fails.
        for (int i = 0; i < 50 && frame < 0; ++i) Frames(1, c.dt);
        EXPECT_EQ(frame, c.frame);
    }
}

Routine RealtimeWait(float seconds, int& frame) {
    co_await WaitRealSeconds{seconds};
    frame = Time::frameCount();
}

TEST_F(RoutineTest, WaitRealSecondsIgnoresTheTimeScale) {
    // At scale 0 scaled time stands still, so the WaitSeconds routine can never come due while the
    // real-time one still does.
    Time::SetTimeScale(0);
    int scaled = -1, real = -1;
    host->StartRoutine(ResumeFrameAfter(WaitSeconds{0.1f}, scaled));
    host->StartRoutine(RealtimeWait(0.1f, real));
    Frames(20);
    EXPECT_EQ(real, 5);
    EXPECT_EQ(scaled, -1);

    // With a clock that does not follow the frames, only the clock counts.
    auto clock = std::make_shared<ManualClock>(ManualClock::SleepMode::Advance, false);
    Time::SetClock(clock);
    real = -1;
    host->StartRoutine(RealtimeWait(0.5f, real));
    // Brings the count to 20 + 40 = 60 frames with the clock standing still, so the wait must not
    // have moved. The clock then jumps by the full 0.5 s and the next frame, 61, resumes the
    // routine.
    Frames(40);
    EXPECT_EQ(real, -1);
    clock->Advance(0.5);
    Frames(1);
    EXPECT_EQ(real, 61);  // the first frame after the advance
}

Routine FixedSteps(Journal& j, int n) {
    for (int i = 0; i < n; ++i) {
        co_await WaitFixedStep{};
        j.Add("fixed " + std::to_string(Time::fixedStepTime()) + (Time::inFixedStep() ? " in step" : "") + " @" +
              std::to_string(Time::frameCount()));
    }
}

TEST_F(RoutineTest, WaitFixedStepResumesAfterTheNextFixedStep) {
    host->StartRoutine(FixedSteps(j, 1));
    Frames(1, 0.01f);  // no fixed step yet
    EXPECT_TRUE(j.lines.empty());
    // The two frames of 0.01 s add up to one fixed step of 0.02 s, so the routine resumes in frame
    // 2.
    Frames(1, 0.01f);
    EXPECT_THAT(j.lines, ElementsAre("fixed 0.020000 in step @2"));

    j.Clear();
    host->StartRoutine(FixedSteps(j, 2));
    Frames(1, 0.1f);  // five steps (0.04 .. 0.12): one resume per step
    // The routine asks for only two steps, so it takes the first two of the five, both within
    // frame 3, and the other three find nothing to resume.
    EXPECT_THAT(j.lines, ElementsAre("fixed 0.040000 in step @3", "fixed 0.060000 in step @3"));
}

// Starts a fixed-step wait from inside FixedUpdate, once.
class WaitsInFixedUpdate : public Behaviour {
public:
    explicit WaitsInFixedUpdate(Journal& j) : _j(j) {}
    void FixedUpdate() override {
        _j.Add("FixedUpdate " + std::to_string(Time::fixedStepTime()));
        // Only the first step starts a routine; the second one just logs, which gives the journal
        // a mark on either side of the resume.
        if (!_started) StartRoutine(FixedSteps(_j, 1));
        _started = true;
    }

private:
    Journal& _j;
    bool _started = false;
};

TEST_F(RoutineTest, AFixedStepWaitBegunInFixedUpdateResumesAfterThatSameStep) {
    go->AddComponent<WaitsInFixedUpdate>(j);
    Frames(1, 0.04f);
    // A frame of 0.04 s holds two steps. The routine's line stands between the two FixedUpdate
    // lines, so waits are served after each step and not after all steps of the frame.
    EXPECT_THAT(j.lines, ElementsAre("FixedUpdate 0.020000", "fixed 0.020000 in step @1", "FixedUpdate 0.040000"));
}

// The predicate is taken by value and moved into the wait, so it lives as long as the routine
// does. Whatever its lambda captured by reference must live that long too.
Routine Until(Journal& j, std::function<bool()> pred) {
    j.Add("waiting");
    try {
        co_await WaitCondition{std::move(pred)};
        j.Add("done@" + std::to_string(Time::frameCount()));
    } catch (const std::exception& e) {
        j.Add(std::string("caught ") + e.what());
    }
}

TEST_F(RoutineTest, WaitUntilTestsAtOnceThenOncePerFrame) {
    host->StartRoutine(Until(j, [] { return true; }));
    EXPECT_THAT(j.lines, ElementsAre("waiting", "done@0"));  // no suspension at all

    j.Clear();
    int calls = 0;
    // The first call happens inside StartRoutine and one more in each frame, so the fourth falls
    // in frame 3. The two frames after that must not call it again.
    host->StartRoutine(Until(j, [&] { return ++calls == 4; }));
    EXPECT_EQ(calls, 1);
    Frames(5);
    EXPECT_EQ(calls, 4);
    EXPECT_THAT(j.lines, ElementsAre("waiting", "done@3"));

    // A condition that throws while polled raises at the routine's co_await.
    j.Clear();
    calls = 0;
    host->StartRoutine(Until(j, [&] {
        // The first call returns false and suspends the routine; the throw comes from the second,
        // made by the frame loop, and still has to reach the catch inside the routine.
        if (++calls == 2) throw std::runtime_error("condition failed");
        return false;
    }));
    Frames(2);
    EXPECT_THAT(j.lines, ElementsAre("waiting", "caught condition failed"));
    // An empty routine is refused to the caller's face, whereas errors inside a running one are
    // logged or caught there.
    EXPECT_THROW(host->StartRoutine(Routine{}), std::invalid_argument);
}

// Counts the polls of isDone.
class PolledOperation : public AsyncOperation {
public:
    bool isDone() const override {
        ++polls;
        return done;
    }
    // Mutable because isDone is const and still has to count its calls.
    mutable int polls = 0;
    bool done = false;
};

// Holding the operation by shared pointer in the routine's frame keeps it alive for the whole
// wait.
Routine AwaitOp(Journal& j, std::shared_ptr<AsyncOperation> op) {
    co_await op;
    j.Add("op done@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, AnAsyncOperationIsTestedAtOnceThenOncePerFrame) {
    auto op = std::make_shared<PolledOperation>();
    host->StartRoutine(AwaitOp(j, op));
    EXPECT_EQ(op->polls, 1);
    Frames(2);
    EXPECT_EQ(op->polls, 3);
    op->done = true;
    Frames(2);
    // One poll at the start, two in frames 1 and 2, and the one in frame 3 that finds it done.
    // Frame 4 adds none.
    EXPECT_EQ(op->polls, 4);
    EXPECT_THAT(j.lines, ElementsAre("op done@3"));

    // The null operation raises inside the routine, which does not catch it, so it ends up in the
    // log and StartRoutine returns normally.
    host->StartRoutine(AwaitOp(j, nullptr));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "null AsyncOperation"));
}

// The shape of the application's clean-up: two frames, collect, unload, poll, collect.
Routine Cleanup(Journal& j) {
    co_await NextFrame{};
    co_await NextFrame{};
    System::GC();
    auto op = Resources::UnloadUnusedAssets();
    co_await op;
    System::GC();
    j.Add("cleaned@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, CleanupStyleRoutinesStartedTogetherRunIndependently) {
    // Both unloads begin in frame 2 and need two frames, so frame 3 polls in vain and frame 4
    // finishes. The collect count therefore goes 2, 2, 4, with each routine adding its own.
    Resources::SetUnloadUnusedAssetsFrames(2);
    host->StartRoutine(Cleanup(j));
    host->StartRoutine(Cleanup(j));
    Frames(2);
    EXPECT_EQ(System::gcCount(), 2);
    EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 2);
    Frames(1);
    EXPECT_EQ(System::gcCount(), 2);
    Frames(1);
    EXPECT_EQ(System::gcCount(), 4);
    EXPECT_THAT(j.lines, ElementsAre("cleaned@4", "cleaned@4"));

    // With an unload that finishes at once, the first test passes in the same frame.
    j.Clear();
    Resources::SetUnloadUnusedAssetsFrames(0);
    host->StartRoutine(Cleanup(j));
    Frames(2);
    // Started after frame 4, so the two frame waits end in frame 6, and the unload adds no frame
    // of its own.
    EXPECT_THAT(j.lines, ElementsAre("cleaned@6"));
    auto op = Resources::UnloadUnusedAssets();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_THROW(Resources::SetUnloadUnusedAssetsFrames(-1), std::invalid_argument);
}

// The failure comes after two waits, so it is thrown from a resumed step and not while the caller
// is still starting this routine.
Routine Inner(Journal& j, bool fail) {
    j.Add("inner begin@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    co_await NextFrame{};
    if (fail) throw std::runtime_error("inner failed");
    j.Add("inner end@" + std::to_string(Time::frameCount()));
}

Routine Outer(Journal& j, bool fail) {
    j.Add("outer begin");
    try {
        // The inner routine starts within this step, and an exception that ends it is raised again
        // here, where the outer one can catch it and go on.
        co_await Inner(j, fail);
        j.Add("outer after@" + std::to_string(Time::frameCount()));
    } catch (const std::exception& e) {
        j.Add(std::string("outer caught ") + e.what() + "@" + std::to_string(Time::frameCount()));
    }
    co_await NextFrame{};
    j.Add("outer end@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, AnAwaitedRoutineRunsAtOnceAndItsCallerResumesWhenItEnds) {
    host->StartRoutine(Outer(j, false));
    EXPECT_THAT(j.lines, ElementsAre("outer begin", "inner begin@0"));
    Frames(4);
    // The outer routine goes on in frame 2, the same frame in which the inner one ends; nesting
    // costs no extra frame.
    EXPECT_THAT(j.lines, ElementsAre("outer begin", "inner begin@0", "inner end@2", "outer after@2", "outer end@3"));

    j.Clear();
    host->StartRoutine(Outer(j, true));
    Frames(4);
    EXPECT_THAT(j.lines, ElementsAre("outer begin", "inner begin@4", "outer caught inner failed@6", "outer end@7"));
}

// It never ends by itself, so the line written by the sentinel proves that the frame was destroyed
// from outside.
Routine Forever(Journal& j, std::string name) {
    Sentinel s{j};
    for (;;) {
        co_await NextFrame{};
        j.Add(name + "@" + std::to_string(Time::frameCount()));
    }
}

TEST_F(RoutineTest, RoutinesDieWithTheirHostAndWithItsObjectsDeactivation) {
    auto c = host->StartRoutine(Forever(j, "a"));
    Frames(1);
    Object::Destroy(host);
    Frames(1);  // still runs in the frame of the destroy
    EXPECT_THAT(j.lines, ElementsAre("a@1", "a@2", "locals destroyed"));
    EXPECT_FALSE(c.isRunning());
    Frames(2);
    EXPECT_EQ(j.lines.size(), 3u);

    j.Clear();
    auto other = go->AddComponent<Behaviour>();
    auto d = other->StartRoutine(Forever(j, "b"));
    other->SetEnabled(false);  // disabling the component does not stop its routines
    Frames(1);
    // No frame runs between this and the checks: deactivating the object destroys the routine's
    // frame at once, unlike Destroy above, which waits for the end of the frame.
    go->SetActive(false);
    EXPECT_FALSE(d.isRunning());
    EXPECT_THAT(j.lines, ElementsAre("b@5", "locals destroyed"));

    j.Clear();
    auto e = other->StartRoutine(Forever(j, "never"));  // inactive object: nothing starts
    EXPECT_FALSE(e.isRunning());
    EXPECT_TRUE(log.Contains(LogKind::Error,
                             "routine not started: the scene object 'host' is inactive"));
    // The body never began, so the sentinel was never built and leaves no line either.
    EXPECT_THAT(j.lines, ElementsAre());
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatRoutineOfThisHost) {
    auto a = host->StartRoutine(Forever(j, "a"));
    auto b = host->StartRoutine(Forever(j, "b"));
    auto stranger = SceneObject::New("stranger")->AddComponent<Behaviour>();
    stranger->StopRoutine(a);  // not its routine: ignored
    Frames(1);
    host->StopRoutine(a);
    Frames(1);
    // The sentinel's line stands between b@1 and b@2 because StopRoutine destroys the suspended
    // frame at once, and b carries on untouched.
    EXPECT_THAT(j.lines, ElementsAre("a@1", "b@1", "locals destroyed", "b@2"));
    host->StopAllRoutines();
    EXPECT_FALSE(b.isRunning());
    host->StopRoutine(RoutineHandle{});  // empty handle: ignored
}

// A routine that stops itself, or destroys its host's object, finishes its step and ends.
Routine SelfStopping(Journal& j, Behaviour& self, bool destroyObject) {
    Sentinel s{j};
    co_await NextFrame{};
    // Either branch ends the routine while its own code is running, so its frame cannot be
    // destroyed yet. The step runs on to the next co_await, and only there do the locals go.
    if (destroyObject)
        Object::DestroyNow(self.sceneObject());
    else
        self.StopAllRoutines();
    j.Add("rest of the step");
    co_await NextFrame{};
    j.Add("never");
}

TEST_F(RoutineTest, ARoutineStoppedDuringItsOwnStepEndsAtItsNextWait) {
    for (bool destroyObject : {false, true}) {
        SCOPED_TRACE(destroyObject ? "destroy the object" : "stop all");
        Loop::ResetForTests();
        SetUp();
        j.Clear();
        auto c = host->StartRoutine(SelfStopping(j, *host, destroyObject));
        Frames(3);
        EXPECT_THAT(j.lines, ElementsAre("rest of the step", "locals destroyed"));
        EXPECT_FALSE(c.isRunning());
        // Stopping the routines leaves the host alive; destroying the object takes its components
        // with it.
        EXPECT_EQ(host->IsAlive(), !destroyObject);
    }
}

Routine Throws(Journal& j) {
    Sentinel s{j};
    // Waiting first makes the exception come out of the frame loop and not out of StartRoutine.
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    auto c = host->StartRoutine(Throws(j));
    // The exception must not escape from the frame; it ends this routine, destroys its locals and
    // goes to the log.
    Frames(1);
    EXPECT_FALSE(c.isRunning());
    EXPECT_THAT(j.lines, ElementsAre("locals destroyed"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "routine failed"));
}

}  // namespace

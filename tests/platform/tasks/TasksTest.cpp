/*
 * Checks work done off the main thread: pooled tasks with abort and continuations, named
 * background threads, Java attach counts and the thread clock. Task bodies run on workers, while
 * their continuations wait in the main-thread dispatcher until Loop::RunFrame pumps it, so tests
 * run a frame before checking them. Latches and the polling helper replace fixed delays, which
 * keeps the order of events certain without depending on machine speed. The dispatcher has to be
 * initialised before a continuation is added, and the fixture does so for each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <thread>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"
#include "platform/tasks/BackgroundThread.h"
#include "platform/tasks/JavaVM.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/ThreadClock.h"

using namespace Engine::Tasks;

namespace {

// Polls a condition every 200 microseconds until it holds or the time is up. The condition is
// tested before the deadline, so one that already holds returns true at once. It is needed for
// things that offer no wait of their own, such as a detached thread.
template <class F>
bool WaitFor(F done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class TasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Marks the test's own thread as the main one, which the check inside a continuation
        // relies on.
        Engine::PlatformLog::SetMainThread();
        MainThreadDispatcher::Init();
    }
    // A test may install a manual clock; clearing it here keeps it from reaching the next test.
    void TearDown() override { ThreadClock::Set(nullptr); }
};

TEST_F(TasksTest, RunsOnAWorkerAndReportsHowItEnded) {
    auto mainId = std::this_thread::get_id();
    std::atomic<bool> onWorker{false};
    auto ok = Task::Run([&](const AbortToken&) { onWorker = std::this_thread::get_id() != mainId; });
    auto bad = Task::Run([](const AbortToken&) { throw std::runtime_error("worker broke"); });
    // The bodies use locals by reference, so the tasks must be over before those are read or go
    // out of scope.
    ASSERT_TRUE(ok->Wait(5));
    ASSERT_TRUE(bad->Wait(5));
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(ok->status(), TaskStatus::RanToCompletion);
    EXPECT_EQ(bad->status(), TaskStatus::Faulted);
    EXPECT_EQ(bad->errorMessage(), "worker broke");
    // The original exception is kept with its type, not only its message.
    EXPECT_THROW(std::rethrow_exception(bad->exception()), std::runtime_error);
    // An empty function is refused when the task is made, not later on a worker.
    EXPECT_THROW(Task::Run({}), std::invalid_argument);
}

TEST_F(TasksTest, PoolGrowsSoThatBlockingTasksDoNotStarveEachOther) {
    // Every task waits until all have started: a pool that does not grow would hang here.
    constexpr int n = 8;
    // Opens only when all eight bodies have arrived, so eight workers must be running at the same
    // time.
    std::latch allStarted(n);
    std::vector<std::shared_ptr<Task>> tasks;
    for (int i = 0; i < n; ++i) tasks.push_back(Task::Run([&](const AbortToken&) { allStarted.arrive_and_wait(); }));
    for (auto& t : tasks) EXPECT_TRUE(t->Wait(10));
}

TEST_F(TasksTest, AbortReachesASleepingBody) {
    std::atomic<int> loops{0};
    auto t = Task::Run([&](const AbortToken& token) {
        for (;;) {
            ++loops;
            // The loop has no exit of its own; the sleep, given the token, is what ends the body
            // once abort is called.
            Sleep(1, token);
        }
    });
    // Waits for a few rounds so the abort meets a body that is truly running, not one still in the
    // queue.
    ASSERT_TRUE(WaitFor([&] { return loops > 2; }));
    t->Abort();
    ASSERT_TRUE(t->Wait(5));
    EXPECT_EQ(t->status(), TaskStatus::Aborted);
    EXPECT_TRUE(t->token().IsAborted());
}

TEST_F(TasksTest, ContinuationRunsOnTheMainThreadInThePostedPhase) {
    // Holds the worker back until the continuation has been added, so this part covers a task that
    // ends afterwards.
    std::latch release(1);
    auto work = Task::Run([&](const AbortToken&) {
        release.wait();
        throw std::runtime_error("late failure");
    });
    std::string seen;
    bool onMain = false;
    // Runs although the work failed, and gets the ended task so that it can read the error.
    auto cont = work->ContinueOnMainThread([&](Task& w) {
        seen = w.errorMessage();
        onMain = Engine::PlatformLog::IsMainThread();
    });
    release.count_down();
    ASSERT_TRUE(work->Wait(5));
    EXPECT_FALSE(cont->IsCompleted());  // nothing runs until the loop pumps
    Engine::Loop::RunFrame(0.02f);
    EXPECT_TRUE(cont->IsCompleted());
    EXPECT_EQ(cont->status(), TaskStatus::RanToCompletion);
    EXPECT_EQ(seen, "late failure");
    EXPECT_TRUE(onMain);

    // A continuation of a task that has already ended is queued at once.
    int calls = 0;
    auto again = work->ContinueOnMainThread([&](Task&) { ++calls; });
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TasksTest, AbortingTheContinuationAbortsItsTaskAndSkipsTheContinuation) {
    std::atomic<bool> started{false};
    auto work = Task::Run([&](const AbortToken& token) {
        started = true;
        for (;;) Sleep(1, token);
    });
    bool ran = false;
    auto cont = work->ContinueOnMainThread([&](Task&) { ran = true; });
    // The continuation shares its task's token, which is why aborting one reaches the other.
    EXPECT_EQ(cont->token(), work->token());
    // The body must have started, so that the abort has a running sleep to end.
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    cont->Abort();
    ASSERT_TRUE(work->Wait(5));
    EXPECT_EQ(work->status(), TaskStatus::Aborted);
    // The work has ended, but the continuation is settled on the main thread, so its status is
    // read after a frame.
    Engine::Loop::RunFrame(0.02f);
    EXPECT_EQ(cont->status(), TaskStatus::Aborted);
    EXPECT_FALSE(ran);
}

TEST_F(TasksTest, ContinuationNeedsTheDispatcher) {
    // Undoes the fixture's Init so the missing dispatcher can be seen; it is put back just below.
    MainThreadDispatcher::ResetForTests();
    auto work = Task::Run([](const AbortToken&) {});
    // Adding the continuation throws at once; the task itself can run without a dispatcher.
    EXPECT_THROW(work->ContinueOnMainThread([](Task&) {}), std::logic_error);
    MainThreadDispatcher::Init();
    MainThreadDispatcher::Init();  // idempotent
    EXPECT_NO_THROW(work->ContinueOnMainThread([](Task&) {}));
    work->Wait(5);
}

TEST_F(TasksTest, BackgroundThreadIsNamedDetachedAndTracksItsLife) {
    std::latch go(1);
    std::string nameInside;
    bool currentInside = false;
    // Lets the body ask about its own thread object; it is set before Start, so the body never
    // sees it null.
    BackgroundThread* handle = nullptr;
    BackgroundThread t("FightThread", [&] {
        nameInside = BackgroundThread::CurrentThreadName();
        currentInside = handle->IsCurrentThread();
        go.wait();
    });
    handle = &t;
    EXPECT_FALSE(t.IsAlive());
    t.Start();
    // The body is held at the latch, so the thread is surely still alive here and the second Start
    // is refused.
    EXPECT_TRUE(t.IsAlive());
    EXPECT_FALSE(t.IsCurrentThread());
    EXPECT_THROW(t.Start(), std::logic_error);
    go.count_down();
    // There is no join for a detached thread, so the test polls until it is over before reading
    // what it wrote to the locals.
    ASSERT_TRUE(WaitFor([&] { return !t.IsAlive(); }));
    EXPECT_EQ(nameInside, "FightThread");
    EXPECT_TRUE(currentInside);
    // Names longer than the OS allows are cut to 15 bytes.
    std::string longName;
    BackgroundThread l("AVeryLongThreadNameIndeed", [&] { longName = BackgroundThread::CurrentThreadName(); });
    l.Start();
    ASSERT_TRUE(WaitFor([&] { return !l.IsAlive(); }));
    EXPECT_EQ(longName, "AVeryLongThread");
}

TEST_F(TasksTest, ExceptionEscapingABackgroundThreadIsLoggedAndEndsIt) {
    Engine::LogCapture capture;
    BackgroundThread t("Breaker", [] { throw std::runtime_error("thread body broke"); });
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return !t.IsAlive(); }));
    // The exception must be caught inside the thread, since one that leaves a thread function ends
    // the whole process.
    EXPECT_TRUE(capture.Contains(Engine::LogKind::Exception, "thread body broke"));
}

TEST_F(TasksTest, JavaVmAttachAndDetachCountPerThread) {
    BackgroundThread t("Attacher", [] {
        JavaVM::AttachCurrentThread();
        JavaVM::DetachCurrentThread();
    });
    // The main thread stays attached while the other attaches and detaches, so a state shared
    // between threads would show as a lost attachment.
    JavaVM::AttachCurrentThread();
    EXPECT_TRUE(JavaVM::IsCurrentThreadAttached());
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return !t.IsAlive(); }));
    EXPECT_TRUE(JavaVM::IsCurrentThreadAttached());  // the other thread's detach is its own
    JavaVM::DetachCurrentThread();
    // The totals add up over threads, one attach and one detach from each of the two.
    EXPECT_EQ(JavaVM::attachCount(), 2);
    EXPECT_EQ(JavaVM::detachCount(), 2);
}

TEST_F(TasksTest, StopwatchCountsWholeMillisecondsOfTheThreadClock) {
    // Time moves only when the test or a sleep advances it, so the elapsed times are exact and
    // nothing really waits.
    auto clock = std::make_shared<Engine::ManualClock>(Engine::ManualClock::SleepMode::Advance, false);
    ThreadClock::Set(clock);
    clock->Advance(1234.567);  // far from zero, where doubles lose the last digits first
    struct Case {
        double seconds;
        std::int64_t ms;
    };
    // Part milliseconds are dropped, so 0.0409 s gives 40. Yet 0.041 s must give 41 even if
    // subtracting two large clock readings leaves it a hair below, so plain truncation would not
    // do.
    for (auto c : {Case{0.040, 40}, Case{0.041, 41}, Case{1.020, 1020}, Case{0.0409, 40}, Case{0, 0}}) {
        Stopwatch w;
        w.Restart();
        clock->Advance(c.seconds);
        w.Stop();
        clock->Advance(5);  // stopped: no longer counts
        EXPECT_EQ(w.ElapsedMilliseconds(), c.ms) << c.seconds;
    }
    // Sleeping goes through the thread clock, not the frame clock.
    double before = clock->Now();
    // The frame clock is read too, to show that thread sleeps leave it where it was.
    double frameBefore = Engine::Time::clock()->Now();
    ThreadClock::SleepMs(25);
    ThreadClock::SleepMs(0);
    EXPECT_NEAR(clock->Now() - before, 0.025, 1e-9);
    // Two calls but one sleep: SleepMs(0) does not reach the clock.
    EXPECT_EQ(clock->sleepCount(), 1);
    EXPECT_DOUBLE_EQ(Engine::Time::clock()->Now(), frameBefore);
}

}  // namespace

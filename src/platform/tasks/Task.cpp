/*
 * Runs task bodies on a growing pool of detached workers and hands continuations to the main
 * thread through the loop. Task::Run queues a job that calls Execute, which turns the body's
 * result or exception into a status and passes it to Finish. Finish publishes the status, posts
 * the stored continuations and then releases waiters. A continuation is itself a Task, executed
 * the same way but from a posted call.
 */
#include "platform/tasks/Task.h"

#include <chrono>
#include <deque>
#include <thread>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/tasks/BackgroundThread.h"
#include "platform/tasks/ThreadClock.h"

namespace Engine::Tasks {
namespace {

constexpr int kMaxWorkers = 16;

// The worker pool: workers are started when a task finds none idle, up to kMaxWorkers, and
// live for the whole process (never destroyed: they wait on it at exit).
struct Pool {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    int workers = 0;
    // Workers inside the wait, including those notified but not yet awake; guarded by the mutex
    // like the other fields.
    int idle = 0;

    void Push(std::function<void()> job) {
        bool spawn = false;
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            // Compares with the whole backlog because a notified worker still counts as idle until
            // it wakes. With one idle worker and one job not yet taken, a second push gives 1 < 2
            // and starts another worker. At the cap, jobs wait in the queue.
            if (idle < static_cast<int>(jobs.size()) && workers < kMaxWorkers) {
                // Counted under the lock, before the thread exists, so concurrent pushes cannot
                // exceed the cap.
                ++workers;
                spawn = true;
            }
        }
        ready.notify_one();
        if (spawn) std::thread([this] { Work(); }).detach();
    }

    void Work() {
        SetCurrentThreadName("TaskWorker");
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            ready.wait(lock, [this] { return !jobs.empty(); });
            --idle;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // The job runs unlocked, so other workers can take jobs and the body may itself call
            // Task::Run.
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

Pool& ThePool() {
    static auto* p = new Pool;
    return *p;
}

std::atomic<bool> dispatcherReady{false};

}  // namespace

void Sleep(int ms, const AbortToken& token) {
    token.ThrowIfAborted();
    ThreadClock::SleepMs(ms);
    // An abort does not interrupt the sleep; it is noticed here, once the full time has passed.
    token.ThrowIfAborted();
}

std::shared_ptr<Task> Task::Run(Body body, AbortToken token) {
    if (!body) throw std::invalid_argument("Task::Run: empty body");
    auto task = std::make_shared<Task>(std::move(token));
    // The job holds the task, so it lives until it has run even if the caller drops the returned
    // pointer.
    ThePool().Push([task, body = std::move(body)] { task->Execute(body); });
    return task;
}

void Task::Execute(const Body& body) {
    TaskStatus status = TaskStatus::RanToCompletion;
    std::exception_ptr error;
    std::string message;
    try {
        // A task aborted while still queued ends as Aborted without its body being called.
        _token.ThrowIfAborted();
        body(_token);
    } catch (const TaskAborted&) {
        // This handler must precede the std::exception one, since TaskAborted derives from it and
        // would otherwise count as a fault. The message stays empty.
        status = TaskStatus::Aborted;
        error = std::current_exception();
    } catch (const std::exception& e) {
        status = TaskStatus::Faulted;
        error = std::current_exception();
        message = e.what();
    } catch (...) {
        status = TaskStatus::Faulted;
        error = std::current_exception();
        message = "unknown error";
    }
    Finish(status, std::move(error), std::move(message));
}

void Task::Finish(TaskStatus status, std::exception_ptr error, std::string message) {
    std::vector<std::function<void()>> onEnd;
    {
        std::lock_guard lock(_mutex);
        _status = status;
        _error = std::move(error);
        _message = std::move(message);
        // Status and list change under one lock: a continuation is either in this list or its
        // caller sees the ended status and posts it itself, so it is neither lost nor posted
        // twice.
        onEnd.swap(_onEnd);
    }
    // Continuations are queued before waiters are released, so a waiter sees them queued.
    for (auto& f : onEnd) {
        try {
            f();
        } catch (const std::exception& e) {
            Engine::PlatformLog::Exception(std::string("task continuation not queued: ") + e.what());
        }
    }
    {
        std::lock_guard lock(_mutex);
        // Set later than the status, so IsCompleted can already be true while Wait still blocks.
        _settled = true;
    }
    _ended.notify_all();
}

std::shared_ptr<Task> Task::ContinueOnMainThread(std::function<void(Task&)> fn) {
    if (!fn) throw std::invalid_argument("Task::ContinueOnMainThread: empty function");
    if (!MainThreadDispatcher::initialized())
        throw std::logic_error("MainThreadDispatcher.Init must be called before continuing on the main thread");
    auto cont = std::make_shared<Task>(_token);
    // Keeps this task alive until the continuation has run. While stored in _onEnd it forms a
    // cycle, which Finish breaks by swapping the list out.
    auto self = shared_from_this();
    auto post = [cont, self, fn = std::move(fn)] {
        MainThreadDispatcher::Enqueue([cont, self, fn] {
            // Execute checks the shared token first, so an abort after posting but before this
            // call still skips fn.
            cont->Execute([&](const AbortToken&) { fn(*self); });
        });
    };
    {
        std::unique_lock lock(_mutex);
        if (_status == TaskStatus::Running) {
            _onEnd.push_back(std::move(post));
            return cont;
        }
    }
    // The task had already ended, so Finish will not see this continuation; it is posted from the
    // calling thread.
    post();
    return cont;
}

TaskStatus Task::status() const {
    std::lock_guard lock(_mutex);
    return _status;
}

std::string Task::errorMessage() const {
    std::lock_guard lock(_mutex);
    return _message;
}

std::exception_ptr Task::exception() const {
    std::lock_guard lock(_mutex);
    return _error;
}

bool Task::Wait(double timeoutSeconds) const {
    std::unique_lock lock(_mutex);
    // Returns false on time-out. True says that the task ended, not that it succeeded.
    return _ended.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [this] { return _settled; });
}

void MainThreadDispatcher::Init() { dispatcherReady.store(true); }
bool MainThreadDispatcher::initialized() { return dispatcherReady.load(); }

void MainThreadDispatcher::Enqueue(std::function<void()> fn) {
    if (!initialized()) throw std::logic_error("MainThreadDispatcher.Init must be called first");
    Engine::Loop::Post(std::move(fn));
}

void MainThreadDispatcher::ResetForTests() { dispatcherReady.store(false); }

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Tasks::MainThreadDispatcher", Engine::ResetRegistry::Stage::Platform,
                                             &MainThreadDispatcher::ResetForTests);
}  // namespace

}  // namespace Engine::Tasks

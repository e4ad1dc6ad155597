#pragma once
// Worker tasks on a small pool, continuations on the main thread, and a shared abort token.
//
//   AbortToken token;
//   auto work = Task::Run([](const AbortToken& t) { ...; Sleep(10, t); ... }, token);
//   auto done = work->ContinueOnMainThread([](Task& w) { if (w.IsFaulted()) ...; });
//   done->Abort();   // aborts `work` too: a continuation shares its antecedent's token
//
// Aborting is cooperative: a body sees it through AbortToken::ThrowIfAborted or Sleep, which
// throw TaskAborted; a body that lets TaskAborted escape ends as Aborted. Any other exception
// ends the task as Faulted with its message. Continuations run in the engine loop's
// posted-call phase once the antecedent has ended (Loop::Post); one whose token is aborted
// by then ends as Aborted without running. MainThreadDispatcher::Init must have been called.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Tasks {

class TaskAborted : public std::runtime_error {
public:
    TaskAborted() : std::runtime_error("the task was aborted") {}
};

// Shared by copies: aborting one copy aborts them all.
class AbortToken {
public:
    AbortToken() : _flag(std::make_shared<std::atomic<bool>>(false)) {}
    void Abort() const { _flag->store(true); }
    bool IsAborted() const { return _flag->load(); }
    void ThrowIfAborted() const {
        if (IsAborted()) throw TaskAborted();
    }
    bool operator==(const AbortToken& o) const { return _flag == o._flag; }

private:
    std::shared_ptr<std::atomic<bool>> _flag;
};

// Sleeps on the thread clock; throws TaskAborted when the token is aborted before or after.
void Sleep(int ms, const AbortToken& token);

enum class TaskStatus { Running, RanToCompletion, Faulted, Aborted };

class Task : public std::enable_shared_from_this<Task> {
public:
    using Body = std::function<void(const AbortToken&)>;

    // Runs the body on a worker of the pool.
    static std::shared_ptr<Task> Run(Body body, AbortToken token = {});

    // A task that runs fn(this task) on the main thread after this task has ended; it
    // shares this task's token. Throws std::logic_error before MainThreadDispatcher::Init.
    std::shared_ptr<Task> ContinueOnMainThread(std::function<void(Task&)> fn);

    TaskStatus status() const;
    bool IsCompleted() const { return status() != TaskStatus::Running; }
    bool IsFaulted() const { return status() == TaskStatus::Faulted; }
    bool IsAborted() const { return status() == TaskStatus::Aborted; }
    // The message of the exception that faulted the task; empty otherwise.
    std::string errorMessage() const;
    std::exception_ptr exception() const;

    const AbortToken& token() const { return _token; }
    void Abort() const { _token.Abort(); }

    // Blocks until the task has ended or the timeout (seconds, real time) has passed.
    // Never wait on the main thread for a continuation: the main thread runs it.
    bool Wait(double timeoutSeconds) const;

    explicit Task(AbortToken token) : _token(std::move(token)) {}

private:
    void Execute(const Body& body);
    void Finish(TaskStatus status, std::exception_ptr error, std::string message);

    AbortToken _token;
    mutable std::mutex _mutex;
    mutable std::condition_variable _ended;
    TaskStatus _status = TaskStatus::Running;
    bool _settled = false;  // the end is final: continuations are queued, waiters may go
    std::exception_ptr _error;
    std::string _message;
    std::vector<std::function<void()>> _onEnd;
};

// Runs functions on the main thread through the engine loop.
class MainThreadDispatcher {
public:
    // Makes the dispatcher ready (idempotent).
    static void Init();
    static bool initialized();
    // Runs fn in the next frame's posted-call phase; std::logic_error before Init.
    static void Enqueue(std::function<void()> fn);
    static void ResetForTests();
};

}  // namespace Engine::Tasks

#pragma once
// Routines: C++20 coroutines hosted by a Behaviour and resumed by the loop.
//
//   Engine::Routine Blink(Lamp& lamp) {
//       co_await Engine::WaitSeconds{0.5f};
//       lamp.Toggle();
//   }
//   lamp->StartRoutine(Blink(*lamp));
//
// The first step runs inside StartRoutine. Where each wait resumes within a frame:
//   NextFrame, WaitSeconds, WaitRealSeconds, WaitCondition, an AsyncOperation:
//       in the routine phase after update, never in the frame that suspended;
//   WaitFixedStep: after the next fixed step (after the fixed-step hooks);
//   another Routine: it runs at once and the caller resumes as soon as it ends.
// WaitCondition and AsyncOperation test their condition at once and do not suspend when it
// holds. WaitSeconds waits at least one frame. An exception escaping a routine ends it
// and is logged; one escaping an awaited routine is rethrown at the co_await.
// Routines die with their host component, and when its scene object is deactivated.
// Pass what a routine needs as parameters: a coroutine lambda's captures die with the lambda.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace Engine {

struct NextFrame {};
struct WaitSeconds {
    float seconds;  // scaled time
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitFixedStep {};
struct WaitCondition {
    std::function<bool()> predicate;
};

namespace detail {
struct RoutineTask;
struct WaitAwaiter;
struct NestedAwaiter;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;  // the awaiting routine, when nested
        std::exception_ptr exception;

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        detail::WaitAwaiter await_transform(NextFrame);
        detail::WaitAwaiter await_transform(WaitSeconds w);
        detail::WaitAwaiter await_transform(WaitRealSeconds w);
        detail::WaitAwaiter await_transform(WaitFixedStep);
        detail::WaitAwaiter await_transform(WaitCondition w);
        detail::WaitAwaiter await_transform(std::shared_ptr<AsyncOperation> op);
        detail::NestedAwaiter await_transform(Routine&& routine);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(_h); }
    // Gives the frame away (to the task that runs it).
    std::coroutine_handle<promise_type> Release() { return std::exchange(_h, {}); }
    std::coroutine_handle<promise_type> handle() const { return _h; }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : _h(h) {}
    std::coroutine_handle<promise_type> _h;
};

// What StartRoutine returns; StopRoutine takes it. Empty when nothing was started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool isRunning() const;

private:
    friend class Behaviour;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> t) : _task(std::move(t)) {}
    std::weak_ptr<detail::RoutineTask> _task;
};

namespace detail {

enum class WaitKind { None, Frame, Seconds, Realtime, FixedStep, Until, Async };

struct WaitAwaiter {
    RoutineTask* task;
    WaitKind kind;
    double seconds;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> op;

    WaitAwaiter(RoutineTask* t, WaitKind k, double s = 0, std::function<bool()> p = {},
                std::shared_ptr<AsyncOperation> o = {})
        : task(t), kind(k), seconds(s), predicate(std::move(p)), op(std::move(o)) {}

    bool await_ready();
    void await_suspend(std::coroutine_handle<> h);
    void await_resume();
};

struct NestedAwaiter {
    RoutineTask* task;
    Routine inner;

    bool await_ready() const noexcept { return !inner.valid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept {
        auto& p = inner.handle().promise();
        p.task = task;
        p.continuation = outer;
        return inner.handle();
    }
    void await_resume() {
        if (inner.valid() && inner.handle().promise().exception)
            std::rethrow_exception(inner.handle().promise().exception);
    }
};

}  // namespace detail

inline detail::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return {task, detail::WaitKind::Frame};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
    return {task, detail::WaitKind::Seconds, w.seconds};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    return {task, detail::WaitKind::Realtime, w.seconds};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(WaitFixedStep) {
    return {task, detail::WaitKind::FixedStep};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(WaitCondition w) {
    return {task, detail::WaitKind::Until, 0, std::move(w.predicate)};
}
inline detail::WaitAwaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    return {task, detail::WaitKind::Async, 0, {}, std::move(op)};
}
inline detail::NestedAwaiter Routine::promise_type::await_transform(Routine&& routine) {
    return {task, std::move(routine)};
}

}  // namespace Engine

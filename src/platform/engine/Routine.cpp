/*
 * Owns coroutine frames and turns each co_await into a wait recorded on the routine's task. An
 * awaiter first tests whether it must suspend, then writes what it waits for into the task, and on
 * resumption rethrows an error left there.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/Time.h"

namespace Engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        // Emptying the source leaves one owner, so the frame is destroyed once.
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

bool RoutineHandle::isRunning() const {
    // An empty handle, a task that is gone and a finished task all give false.
    auto t = _task.lock();
    return t && !t->finished;
}

namespace detail {

bool WaitAwaiter::await_ready() {
    switch (kind) {
        case WaitKind::Until:
            if (!predicate) throw std::invalid_argument("WaitCondition: empty predicate");
            return predicate();
        case WaitKind::Async:
            if (!op) throw std::invalid_argument("co_await: null AsyncOperation");
            return op->isDone();
        case WaitKind::Seconds:
        case WaitKind::Realtime:
            // NaN has to be caught here, because std::max(0.0, NaN) below yields 0 and would hide
            // it.
            if (std::isnan(seconds)) throw std::invalid_argument("WaitSeconds: seconds is NaN");
            return false;
        default: return false;
    }
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    auto& t = Times();
    // In a nested routine this is the inner frame, so the task resumes where execution actually
    // stopped.
    task->current = h;
    task->wait = kind;
    task->frame = t.frameCount;
    switch (kind) {
        // At time 2.0, a wait of 0.5 gives 2.5; a negative wait counts as 0.
        case WaitKind::Seconds: task->until = t.time + std::max(0.0, seconds); break;
        case WaitKind::Realtime:
            task->until = Time::realTimeAsDouble() + std::max(0.0, seconds);
            break;
        case WaitKind::FixedStep:
            // Inside a fixed step's callbacks, the step under way counts as the next one.
            task->fixedTarget = t.inFixedStep && !t.fixedRoutinePhase ? t.fixedStepIndex : t.fixedStepIndex + 1;
            break;
        case WaitKind::Until: task->predicate = std::move(predicate); break;
        case WaitKind::Async: task->op = std::move(op); break;
        default: break;
    }
}

void WaitAwaiter::await_resume() {
    // The exchange clears the stored error, so a later wait does not throw it again.
    if (task && task->resumeError) std::rethrow_exception(std::exchange(task->resumeError, nullptr));
}

}  // namespace detail
}  // namespace Engine

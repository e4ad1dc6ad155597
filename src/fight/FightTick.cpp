/*
 * Drives three script functions from a worker task: start once, update in a paced loop, and
 * destroy on a normal end. Run claims the object and launches Body, while Stop, Pause, Resume and
 * AddClientFrameCount only change atomics that Body reads on its next pass, so none of them waits
 * for the worker. An error inside Body faults the task, and the continuation kept in Task1 logs it
 * on the main thread.
 */
#include "fight/FightTick.h"

#include <stdexcept>

#include "platform/engine/PlatformLog.h"
#include "platform/tasks/JavaVM.h"

using Engine::Lua::LuaFunction;
using Engine::Tasks::AbortToken;
using Engine::Tasks::JavaVM;

namespace {
constexpr int kWaitSleepMs = 10;
constexpr std::int32_t kMaxLead = 2;

template <class... A>
void CallScript(const LuaFunction& fn, const char* what, const A&... args) {
    if (!fn) throw std::runtime_error(std::string("FightTick: the ") + what + " function is nil");
    fn.Call(args...);
}
}  // namespace

FightTick::FightTick(Engine::Lua::LuaTable luaTable, LuaFunction start, LuaFunction update, LuaFunction onDestroy)
    : _luaTable(std::move(luaTable)),
      _startAction(std::move(start)),
      _updateAction(std::move(update)),
      _onDestroyAction(std::move(onDestroy)) {
    Engine::Tasks::MainThreadDispatcher::Init();
}

LuaFunction FightTick::testAction() const {
    std::lock_guard lock(_testMutex);
    return _testAction;
}

void FightTick::SetTestAction(LuaFunction fn) {
    std::lock_guard lock(_testMutex);
    _testAction = std::move(fn);
}

void FightTick::Run() {
    // The exchange claims the object in one step, so of two simultaneous calls one throws. After
    // Stop or Abort the flag stays set until Body has left, and Run throws until then.
    if (_running.exchange(true)) throw std::logic_error("FightTick.Run: the runner is still running");
    frameCount.store(0);
    _isStoping.store(false);
    auto self = shared_from_this();
    std::shared_ptr<Engine::Tasks::Task> task;
    try {
        task = Engine::Tasks::Task::Run([self](const AbortToken& token) { self->Body(token); });
    } catch (...) {
        _running.store(false);
        throw;
    }
    Task1 = task->ContinueOnMainThread([](Engine::Tasks::Task& t) {
        if (t.IsFaulted()) Engine::PlatformLog::Error("Error executing task: " + t.errorMessage() + "\n");
    });
}

void FightTick::Body(const AbortToken& token) {
    // Clears the flag on every way out of Body, errors and aborts included, so a later Run can
    // start.
    struct Running {
        std::atomic<bool>& flag;
        ~Running() { flag.store(false); }
    } running{_running};
    JavaVM::AttachCurrentThread();
    try {
        token.ThrowIfAborted();
        CallScript(_startAction, "start", _luaTable);
        while (!_isStoping.load()) {
            token.ThrowIfAborted();
            // The pause is read before the counts, so a resumed runner sees every count
            // the main side added while it was paused.
            if (_isPause.load()) {
                Engine::Tasks::Sleep(kWaitSleepMs, token);
                continue;
            }
            std::int32_t k = _clientFrameCount.load();
            std::int32_t f = frameCount.load();
            if (f - k > kMaxLead) {
                Engine::Tasks::Sleep(kWaitSleepMs, token);
                continue;
            }
            _stepTimer.Restart();
            CallScript(_updateAction, "update", _luaTable);
            // testAction hands out a copy with its mutex released, so the called function may
            // itself call SetTestAction.
            if (auto test = testAction()) test.Call();
            // With f = 3 and k = 7 this gives 7, so four missed frames cost one update; with f = 7
            // it gives 8.
            frameCount.store(f < k ? k : f + 1);
            _stepTimer.Stop();
            // An update of 12 ms in a 40 ms step sleeps 28 ms; one that overruns does not sleep,
            // and the excess is not carried into the next step.
            auto rest = static_cast<std::int64_t>(lockedTimeStep.load()) - _stepTimer.ElapsedMilliseconds();
            if (rest >= 1) Engine::Tasks::Sleep(static_cast<int>(rest), token);
        }
        CallScript(_onDestroyAction, "destroy", _luaTable);
        JavaVM::DetachCurrentThread();
    } catch (const Engine::Tasks::TaskAborted&) {
        Engine::PlatformLog::Info("Thread was aborted before finishing");
        JavaVM::DetachCurrentThread();
    } catch (...) {
        JavaVM::DetachCurrentThread();
        throw;
    }
}

void FightTick::Abort() {
    if (Task1) Task1->Abort();
    Task1.reset();
}

void FightTick::Stop() { _isStoping.store(true); }
void FightTick::Pause() { _isPause.store(true); }
void FightTick::Resume() { _isPause.store(false); }
void FightTick::AddClientFrameCount() { _clientFrameCount.fetch_add(1); }

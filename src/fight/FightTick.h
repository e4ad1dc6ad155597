#pragma once
// A runner the scripts build themselves: the start, update and destroy functions of one
// script table, called on a worker task, one update per lockedTimeStep milliseconds, and an
// update only while frameCount is at most two above the count the main side gave
// (AddClientFrameCount), so it stands at most three frames ahead; when it is behind, one
// update brings frameCount to the main side's count.
//
// The functions belong to the main state: each call takes that state's lock, so the worker
// and the main thread never run it at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/lua/LuaFunction.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/ThreadClock.h"

class FightTick : public std::enable_shared_from_this<FightTick> {
public:
    // Also makes the task library's main-thread dispatcher ready.
    FightTick(Engine::Lua::LuaTable luaTable, Engine::Lua::LuaFunction start, Engine::Lua::LuaFunction update,
              Engine::Lua::LuaFunction onDestroy);
    FightTick(const FightTick&) = delete;
    FightTick& operator=(const FightTick&) = delete;

    Engine::Tasks::Stopwatch _stepTimer;
    Engine::Lua::LuaTable _luaTable;
    Engine::Lua::LuaFunction _startAction;
    Engine::Lua::LuaFunction _updateAction;
    Engine::Lua::LuaFunction _onDestroyAction;
    // Called after every update when set (script-settable).
    Engine::Lua::LuaFunction testAction() const;
    void SetTestAction(Engine::Lua::LuaFunction fn);
    std::atomic<std::int32_t> _clientFrameCount{0};
    // The running task's main-thread continuation; it shares the runner's abort token.
    std::shared_ptr<Engine::Tasks::Task> Task1;
    std::atomic<std::int32_t> frameCount{0};
    std::atomic<std::int32_t> lockedTimeStep{40};
    std::atomic<bool> _isPause{false};
    std::atomic<bool> _isStoping{false};
    std::shared_ptr<Engine::Lua::LuaEnv> luaEnv;  // script-settable; not used by the runner

    // Starts the runner (frameCount back to 0; the client count is kept). Throws
    // std::logic_error while a runner of this object is still running.
    void Run();
    // Aborts the runner through the shared token: it logs "Thread was aborted before
    // finishing" and skips the destroy function.
    void Abort();
    // Ends the runner at its next loop test; the destroy function runs on the worker.
    void Stop();
    void Pause();
    void Resume();
    void AddClientFrameCount();

    bool IsRunning() const { return _running.load(); }

private:
    void Body(const Engine::Tasks::AbortToken& token);

    mutable std::mutex _testMutex;
    Engine::Lua::LuaFunction _testAction;
    std::atomic<bool> _running{false};
};

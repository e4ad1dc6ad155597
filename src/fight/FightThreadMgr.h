#pragma once
#include <functional>

#include "platform/engine/Component.h"
// The fight runner: owns the fight Lua state and runs it on the background thread
// "FightThread" (or, with UseMultiThread off, in a routine on the application object after
// every fixed step), one logic step per frame that the main side granted.
//
// Entries into the fight state never overlap: the runner holds the state's lock around Init
// and around each step (catch-up step and counter increments included) and re-tests
// IsFighting once it holds it; CreateFight and DisposeFight wait until a freshly started
// runner has finished Init and then take the same lock. Lock order: the state's lock, then
// _locker; never the reverse.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/SharedText.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SharedSlot.h"
#include "platform/lua/LuaFunction.h"
#include "platform/tasks/BackgroundThread.h"
#include "platform/tasks/ThreadClock.h"

class FightCSDataSet;

class FightThreadMgr : public std::enable_shared_from_this<FightThreadMgr> {
    struct Token {};

public:
    // The manager, created on first use (on the calling thread: new state, module loaded,
    // runner started, Init called). Quit drops it.
    static std::shared_ptr<FightThreadMgr> inst();
    // Thread mode (true) or the fixed-update routine on the main thread (false). Each manager
    // reads it once, when its runner first starts, and keeps that mode.
    static inline std::atomic<bool> UseMultiThread{true};
    // The component that hosts the fixed-update routine (the application object sets itself).
    static inline std::function<std::shared_ptr<Engine::Behaviour>()> RoutineHost;
    // The fight scripts' bindings, required in every new fight state after the manager's own
    // (the composition root sets them).
    static inline std::vector<Engine::Lua::Bindings> StateBindings;

    explicit FightThreadMgr(Token);
    FightThreadMgr(const FightThreadMgr&) = delete;
    FightThreadMgr& operator=(const FightThreadMgr&) = delete;
    ~FightThreadMgr();

    Engine::Lua::LuaFunction _createFightAction;  // "GameLogicMain_CreateFight"
    Engine::Lua::LuaFunction _updateAction;       // "GameLogicMain_Update"
    Engine::Lua::LuaFunction _disposeAction;      // "GameLogicMain_DisposeFight"
    Engine::Lua::LuaFunction _initAction;         // "GameLogicMain_Init"
    std::shared_ptr<Engine::Tasks::BackgroundThread> _fightThread;
    Engine::Tasks::Stopwatch _stepTimer;
    // The fight state as the scripts see it; the manager itself always runs the state it
    // created (replacing this field does not move the fight to another state). The fields the
    // scripts set are read and written whole: both script threads reach the manager.
    Engine::SharedSlot<Engine::Lua::LuaEnv> luaEnv;
    SharedText MainName{"Module/Fight/GameLogicMain"};
    std::atomic<std::int32_t> LockedTimeStep{40};  // exported setting, not read here
    std::atomic<bool> Exited{false};
    std::atomic<bool> IsFighting{false};
    std::atomic<bool> IsPause{false};
    std::int32_t _frameCount = 0;        // under _locker
    std::int32_t _clientFrameCount = 0;  // under _locker
    std::atomic<std::int32_t> maxDeltaFrameCount{1};  // exported setting, not read here
    std::atomic<std::int32_t> sleepMS{2};
    // The message of the error that ended the runner; none while there is none.
    std::optional<std::string> errorMsg() const;
    void SetErrorMsg(std::optional<std::string> message);
    std::mutex _locker;
    Engine::RoutineHandle _updateRoutine;
    Engine::WaitFixedStep _waitFixedStep;

    // Starts a fight: restarts a runner that ended, clears errorMsg, zeroes both counters,
    // evaluates "return " + tableStr (text only) and calls "GameLogicMain_CreateFight" with
    // the set and the table (nil unless the text gave a table); sets IsFighting last.
    void CreateFight(std::shared_ptr<FightCSDataSet> dataSet, const std::string& tableStr);
    // Calls "GameLogicMain_DisposeFight" on the calling thread.
    void DisposeFight();
    // Grants one frame; returns the number granted since the fight was created.
    std::int32_t UpdateClient();
    std::int32_t GetFrameCount();
    std::int32_t GetClientCount();
    bool HasError() const;

    // These act on the current manager only and never create one.
    static void StopFight();
    static void PauseFight();
    static void ResumeFight();
    // Sets Exited and drops the manager; waits for nothing.
    static void Quit();

    // The mode this manager runs in (UseMultiThread when its runner started).
    bool multiThread() const { return _multiThread; }

private:
    void Construct();
    void _CreateThread();
    void StartThreadLocked();
    void WaitForInit();
    void _Tick();
    void TickFight();
    void Step(std::int32_t f);
    void CatchUpStep(std::int32_t f);
    void Sleep(int ms);
    static Engine::Routine Update(std::shared_ptr<FightThreadMgr> self);
    void RoutineBody();
    bool OnRunnerThread() const;

    std::shared_ptr<Engine::Lua::LuaEnv> _env;  // the state this manager created and runs
    bool _multiThread = true;

    mutable std::mutex _errorMutex;
    std::optional<std::string> _errorMsg;

    // Runner bookkeeping (thread mode): whether the thread is in its loop, and whether the
    // latest started thread has yet to finish Init.
    std::mutex _runnerMutex;
    std::condition_variable _runnerChanged;
    bool _threadRunning = false;
    bool _initPending = false;
};

/*
 * Runs the fight's Lua logic in its own script state, stepped by a dedicated thread or by a
 * coroutine on a host object. inst creates the manager, and Construct loads the main script, looks
 * up its entry functions and starts the runner. The runner calls the init function, then steps
 * while a fight is on and its frame count is behind the client count that UpdateClient raises.
 * Runner and fight calls enter the script state under its lock; smaller mutexes guard the
 * counters, the error text and the runner's status.
 */
#include "fight/FightThreadMgr.h"

#include <condition_variable>
#include <stdexcept>
#include <thread>
#include <vector>

#include "assets/AssetManager.h"
#include "core/sharedarray/LuaArrAccessAPI.h"
#include "fight/FightBindings.h"
#include "fight/channels/FightCSDataSet.h"
#include "platform/lua/Builtins.h"
#include "platform/tasks/JavaVM.h"

using Engine::Lua::LuaEnv;
using Engine::Lua::LuaFunction;
using Engine::Lua::StateLock;

namespace {

// A step must take longer than this to be followed by a catch-up step; exactly 40 ms does not
// count.
constexpr std::int64_t kSlowStepMs = 40;
constexpr int kIdleSleepMs = 10;
constexpr int kMaintenanceInterval = 100;

// The current manager. Never destroyed: the fight thread may read it at process exit. The lock
// is never held while a manager is made (its thread may read the slot meanwhile).
struct Slot {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<FightThreadMgr> mgr;
    bool constructing = false;
    std::thread::id constructor;
};
Slot& TheSlot() {
    static auto* s = new Slot;
    return *s;
}

// Fight states are never closed: a dropped manager leaves its state here.
struct Retired {
    std::mutex mutex;
    std::vector<std::shared_ptr<LuaEnv>> states;
};
Retired& RetiredStates() {
    static auto* r = new Retired;
    return *r;
}

std::shared_ptr<FightThreadMgr> Current() {
    std::lock_guard lock(TheSlot().mutex);
    return TheSlot().mgr;
}

// Reports a missing entry function in the words Lua uses for calling a nil global.
template <class... A>
void CallScript(const LuaFunction& fn, const char* global, const A&... args) {
    if (!fn) throw std::runtime_error(std::string("attempt to call a nil value (global '") + global + "')");
    fn.Call(args...);
}

std::string MessageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

// The first caller builds the manager while others wait. A failed build leaves the slot empty, so
// a waiting or later caller tries again.
std::shared_ptr<FightThreadMgr> FightThreadMgr::inst() {
    auto& slot = TheSlot();
    std::unique_lock lock(slot.mutex);
    for (;;) {
        if (slot.mgr) return slot.mgr;
        if (!slot.constructing) break;
        // A script loaded by Construct may read inst on this same thread, which would then wait
        // for itself forever.
        if (slot.constructor == std::this_thread::get_id())
            throw std::logic_error("FightThreadMgr.inst was read while the manager is being created");
        slot.changed.wait(lock);  // another thread is making it
    }
    slot.constructing = true;
    slot.constructor = std::this_thread::get_id();
    lock.unlock();
    std::shared_ptr<FightThreadMgr> mgr;
    try {
        mgr = std::make_shared<FightThreadMgr>(Token{});
        // Kept apart from the constructor because starting the runner uses shared_from_this, which
        // needs an owning pointer to exist already.
        mgr->Construct();
    } catch (...) {
        lock.lock();
        slot.constructing = false;
        slot.changed.notify_all();
        throw;
    }
    lock.lock();
    // Published after Construct has returned, so the static functions cannot reach a half-built
    // manager.
    slot.mgr = mgr;
    slot.constructing = false;
    slot.changed.notify_all();
    return mgr;
}

FightThreadMgr::FightThreadMgr(Token) {}

FightThreadMgr::~FightThreadMgr() {
    auto& r = RetiredStates();
    std::lock_guard lock(r.mutex);
    if (_env) r.states.push_back(std::move(_env));
}

void FightThreadMgr::Construct() {
    _env = std::make_shared<LuaEnv>();
    _env->core()->rank = 1;  // the main thread may wait for the fight state, never the reverse
    luaEnv.store(_env);
    Engine::Lua::Require(*_env, &RegisterFightBindings);
    for (auto bindings : StateBindings) Engine::Lua::Require(*_env, bindings);
    LuaArrAccessAPI::RegisterPinFunc(*_env);
    _env->AddBuiltin("lpeg", Engine::Lua::OpenLpeg);
    // The loader must be in place before the require below, which may find the main script through
    // it.
    _env->AddLoader([](std::string& name) { return AssetManager::LoadScript(name); });

    _env->DoString("require('" + MainName.load() + "')", "chunk");
    using Engine::Lua::GetGlobalFunction;
    // Looked up after the main script has run, since running it is what can define these globals.
    _updateAction = GetGlobalFunction(*_env, "GameLogicMain_Update");
    _disposeAction = GetGlobalFunction(*_env, "GameLogicMain_DisposeFight");
    _createFightAction = GetGlobalFunction(*_env, "GameLogicMain_CreateFight");
    _initAction = GetGlobalFunction(*_env, "GameLogicMain_Init");

    // Copied once: a later change of UseMultiThread does not affect this manager's runner, waits
    // or sleeps.
    _multiThread = UseMultiThread.load();
    _CreateThread();
}

// ---------------------------------------------------------------- runner

void FightThreadMgr::_CreateThread() {
    if (_multiThread) {
        std::lock_guard lock(_runnerMutex);
        StartThreadLocked();
        return;
    }
    if (_updateRoutine.isRunning()) return;
    auto host = RoutineHost ? RoutineHost() : nullptr;
    if (!host)
        throw std::runtime_error(
            "FightThreadMgr: UseMultiThread is off and there is no application object to run the fight routine");
    _updateRoutine = host->StartRoutine(Update(shared_from_this()));
}

void FightThreadMgr::StartThreadLocked() {
    if (_threadRunning) return;
    // The thread's function holds a reference, so the manager outlives its loop.
    auto self = shared_from_this();
    _fightThread = std::make_shared<Engine::Tasks::BackgroundThread>("FightThread", [self] { self->_Tick(); });
    _threadRunning = true;
    // Set before the thread starts, so WaitForInit cannot slip past an init that has not run yet.
    _initPending = true;
    _fightThread->Start();
}

bool FightThreadMgr::OnRunnerThread() const {
    auto* self = const_cast<FightThreadMgr*>(this);
    std::lock_guard lock(self->_runnerMutex);
    return _fightThread && _fightThread->IsCurrentThread();
}

void FightThreadMgr::WaitForInit() {
    // The runner thread returns at once, as a script calling CreateFight during init would
    // otherwise wait for itself.
    if (!_multiThread || OnRunnerThread()) return;
    std::unique_lock lock(_runnerMutex);
    _runnerChanged.wait(lock, [this] { return !_initPending; });
}

void FightThreadMgr::_Tick() {
    Engine::Tasks::JavaVM::AttachCurrentThread();
    std::optional<std::string> error;
    try {
        {
            StateLock lock(_env->core().get());
            CallScript(_initAction, "GameLogicMain_Init");
        }
        {
            std::lock_guard lock(_runnerMutex);
            _initPending = false;
        }
        _runnerChanged.notify_all();
        while (!Exited.load()) {
            if (IsFighting.load())
                TickFight();
            else
                Sleep(kIdleSleepMs);
        }
    } catch (...) {
        error = MessageOf(std::current_exception());
    }
    {
        // An init that threw never reached the reset above, so the flag is cleared here too;
        // otherwise WaitForInit would block for good.
        std::lock_guard lock(_runnerMutex);
        if (error) SetErrorMsg(std::move(error));
        _threadRunning = false;
        _initPending = false;
    }
    _runnerChanged.notify_all();
    Engine::Tasks::JavaVM::DetachCurrentThread();
}

// The manager is passed by value so that the coroutine frame keeps it alive between steps. An
// error ends the routine, and the next CreateFight starts a new one, which runs init again.
Engine::Routine FightThreadMgr::Update(std::shared_ptr<FightThreadMgr> self) {
    bool ok = true;
    try {
        StateLock lock(self->_env->core().get());
        CallScript(self->_initAction, "GameLogicMain_Init");
    } catch (...) {
        self->SetErrorMsg(MessageOf(std::current_exception()));
        ok = false;
    }
    while (ok && !self->Exited.load()) {
        if (self->IsFighting.load()) {
            try {
                self->TickFight();
            } catch (...) {
                self->SetErrorMsg(MessageOf(std::current_exception()));
                break;
            }
        }
        co_await self->_waitFixedStep;
    }
}

void FightThreadMgr::TickFight() {
    if (IsPause.load()) {
        Sleep(kIdleSleepMs);
        return;
    }
    std::int32_t f, c;
    {
        std::lock_guard lock(_locker);
        f = _frameCount;
        c = _clientFrameCount;
    }
    // With 3 frames run and a client count of 5, two steps are due; at 5 and 5 the runner sleeps.
    if (f >= c) {
        Sleep(sleepMS.load());
        return;
    }
    StateLock lock(_env->core().get());
    // StopFight (and a DisposeFight or CreateFight after it) may have run while this thread
    // waited for the lock: test again, and read the counters the fight now has.
    if (!IsFighting.load()) return;
    {
        std::lock_guard counters(_locker);
        f = _frameCount;
        c = _clientFrameCount;
    }
    if (f >= c) return;
    Step(f);
}

// Called with the state lock held. The counter rises after the script returns, so an update that
// throws leaves its frame uncounted.
void FightThreadMgr::Step(std::int32_t f) {
    _stepTimer.Restart();
    CallScript(_updateAction, "GameLogicMain_Update");
    if (f % kMaintenanceInterval == 0) _env->Tick();
    _stepTimer.Stop();
    {
        std::lock_guard lock(_locker);
        ++_frameCount;
    }
    // A 55 ms step at frame 7 raises the count to 8, and the catch-up then makes it 9.
    if (_stepTimer.ElapsedMilliseconds() <= kSlowStepMs) return;
    CatchUpStep(f);
}

// Uses the number the first step began with, so a slow frame 100 gets its maintenance twice.
void FightThreadMgr::CatchUpStep(std::int32_t f) {
    CallScript(_updateAction, "GameLogicMain_Update");
    if (f % kMaintenanceInterval == 0) _env->Tick();
    std::lock_guard lock(_locker);
    ++_frameCount;
}

void FightThreadMgr::Sleep(int ms) {
    // The routine is paced by its wait for the fixed step; sleeping here would block the host's
    // thread.
    if (!_multiThread) return;
    Engine::Tasks::ThreadClock::SleepMs(ms);
}

// ---------------------------------------------------------------- operations

void FightThreadMgr::CreateFight(std::shared_ptr<FightCSDataSet> dataSet, const std::string& tableStr) {
    if (_multiThread) {
        // Cleared and restarted together, so the error of a thread that is ending now is
        // either kept (no restart yet) or belongs to a runner that is replaced.
        std::lock_guard lock(_runnerMutex);
        SetErrorMsg(std::nullopt);
        StartThreadLocked();
    } else {
        SetErrorMsg(std::nullopt);
        _CreateThread();
    }
    // Waits before taking the state lock, because the init being waited for needs that lock.
    WaitForInit();

    StateLock lock(_env->core().get());
    {
        std::lock_guard counters(_locker);
        _frameCount = 0;
        _clientFrameCount = 0;
    }
    // The text is evaluated as a Lua expression: "{id=1}" runs as "return {id=1}". A result that
    // is not a table leaves the default-constructed one to be passed.
    auto results = _env->DoString("return " + tableStr, "chunk");
    Engine::Lua::LuaTable table;
    if (!results.empty() && results.front().type() == LUA_TTABLE) table = Engine::Lua::LuaTable(results.front());
    CallScript(_createFightAction, "GameLogicMain_CreateFight", dataSet, table);
    // Set last, so stepping a new fight starts after its create function has succeeded.
    IsFighting.store(true);
}

// Leaves IsFighting as it is; StopFight is what halts the stepping.
void FightThreadMgr::DisposeFight() {
    WaitForInit();
    StateLock lock(_env->core().get());
    CallScript(_disposeAction, "GameLogicMain_DisposeFight");
}

// Takes the counter lock alone, so the client can advance while a long script step holds the
// state.
std::int32_t FightThreadMgr::UpdateClient() {
    std::lock_guard lock(_locker);
    return ++_clientFrameCount;
}

std::int32_t FightThreadMgr::GetFrameCount() {
    std::lock_guard lock(_locker);
    return _frameCount;
}

std::int32_t FightThreadMgr::GetClientCount() {
    std::lock_guard lock(_locker);
    return _clientFrameCount;
}

std::optional<std::string> FightThreadMgr::errorMsg() const {
    std::lock_guard lock(_errorMutex);
    return _errorMsg;
}

void FightThreadMgr::SetErrorMsg(std::optional<std::string> message) {
    std::lock_guard lock(_errorMutex);
    _errorMsg = std::move(message);
}

bool FightThreadMgr::HasError() const {
    std::lock_guard lock(_errorMutex);
    return _errorMsg.has_value();
}

// Does not wait for a step in progress; the runner sees the flag on its next pass.
void FightThreadMgr::StopFight() {
    if (auto m = Current()) m->IsFighting.store(false);
}

void FightThreadMgr::PauseFight() {
    if (auto m = Current()) m->IsPause.store(true);
}

void FightThreadMgr::ResumeFight() {
    if (auto m = Current()) m->IsPause.store(false);
}

void FightThreadMgr::Quit() {
    std::shared_ptr<FightThreadMgr> m;
    {
        std::lock_guard lock(TheSlot().mutex);
        // Emptying the slot makes a second Quit return early and lets a later inst build a new
        // manager. The old runner is not joined: it ends when it next tests Exited.
        m = std::move(TheSlot().mgr);
    }
    if (!m) return;
    m->Exited.store(true);
    // Kept from now on, even while a box of the manager in its own state keeps the manager.
    auto& r = RetiredStates();
    std::lock_guard lock(r.mutex);
    if (m->_env) r.states.push_back(m->_env);
}

// The fight runner: steps per second of an empty fight step while many frames are owed
// (the per-step overhead: a script call under the state's lock, the counter lock twice and
// the stopwatch), against a bare lua_pcall of the same empty function; and the time from a
// grant to the start of its step on the fight thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "fight/FightThreadMgr.h"
#include "platform/engine/Application.h"
#include "platform/lua/Binder.h"
#include "platform/tasks/ThreadClock.h"

namespace {

namespace fs = std::filesystem;

const char* kModule = R"(
function GameLogicMain_Init() end
function GameLogicMain_CreateFight() end
function GameLogicMain_Update() if mark then mark() end end
function GameLogicMain_DisposeFight() end
)";

// A persistent folder holding the fight module, the engine pointed at it.
struct FightFolder {
    fs::path root;
    FightFolder() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("vantor-bench-" + std::to_string(rd()));
        fs::create_directories(root / "Src/Module/Fight");
        std::ofstream(root / "Src/Module/Fight/GameLogicMain.lua") << kModule;
        Engine::Application::SetPersistentFolder(root.string());
        Engine::Application::SetPackagedFolder((root / "packaged").string());
        Engine::Tasks::ThreadClock::Set(nullptr);
        FightThreadMgr::UseMultiThread = true;
    }
    ~FightFolder() {
        FightThreadMgr::Quit();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Polls gently, so that the waiting side does not fight the fight thread for its counter lock.
template <class F>
void WaitCondition(F done, std::chrono::microseconds poll) {
    while (!done()) {
        if (poll.count() > 0) std::this_thread::sleep_for(poll);
        else std::this_thread::yield();
    }
}

void BM_FightStepsWhileFramesAreOwed(benchmark::State& state) {
    FightFolder folder;
    auto mgr = FightThreadMgr::inst();
    mgr->CreateFight(nullptr, "{}");
    const int batch = static_cast<int>(state.range(0));
    std::int64_t steps = 0;
    for (auto _ : state) {
        int target = mgr->GetClientCount() + batch;
        for (int i = 0; i < batch; ++i) mgr->UpdateClient();
        WaitCondition([&] { return mgr->GetFrameCount() >= target; }, std::chrono::microseconds(50));
        steps += batch;
    }
    state.SetItemsProcessed(steps);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FightStepsWhileFramesAreOwed)->Arg(10000)->UseRealTime();

// The baseline: the same empty function called with lua_pcall in a loop on one thread.
void BM_BareLuaCallOfAnEmptyStep(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kModule);
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            lua_getglobal(L, "GameLogicMain_Update");
            if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
        }
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * batch), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareLuaCallOfAnEmptyStep)->Arg(10000)->UseRealTime();

// One grant at a time; the step marks when it starts. The fight thread polls every sleepMS
// (2 ms by default) while no frame is owed; the argument sets sleepMS.
void BM_FightGrantToStepStart(benchmark::State& state) {
    FightFolder folder;
    auto mgr = FightThreadMgr::inst();
    mgr->sleepMS = static_cast<int>(state.range(0));
    static std::atomic<std::int64_t> startedNs{0};
    Engine::Lua::Function(*mgr->luaEnv.load(), "mark", [] {
        startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    });
    mgr->CreateFight(nullptr, "{}");
    double totalUs = 0, worstUs = 0;
    std::mt19937 gen(7);
    for (auto _ : state) {
        // Grant at a random point of the fight thread's poll period.
        std::this_thread::sleep_for(std::chrono::microseconds(gen() % 2500));
        int target = mgr->GetFrameCount() + 1;
        auto t0 = std::chrono::steady_clock::now();
        mgr->UpdateClient();
        WaitCondition([&] { return mgr->GetFrameCount() >= target; }, std::chrono::microseconds(0));
        auto t0ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
        double us = (startedNs.load() - t0ns) / 1000.0;
        state.SetIterationTime(us / 1e6);
        totalUs += us;
        worstUs = std::max(worstUs, us);
    }
    state.counters["mean_us"] = totalUs / static_cast<double>(state.iterations());
    state.counters["worst_us"] = worstUs;
}
BENCHMARK(BM_FightGrantToStepStart)->Arg(2)->Arg(0)->UseManualTime()->Iterations(400);

}  // namespace

// Numbers per second from the fight scripts to the main scripts through the world channel: the
// fight module's Update (on the fight thread, at the default settings) writes a batch of 1,000
// numbers and commits, waiting for room when the main side's ring (8 batches) is full; a
// main-state script reads up to the published position, checks the sequence and keeps frames
// granted. The argument picks the scripts' way with the rings: 0 one number per ring call
// (WriteLong / ReadLong), 1 contiguous runs straight through the tables with one position move
// per batch. The baseline is the same writing and checking as a plain loop over a plain table
// in one state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/FightBindings.h"
#include "fight/FightThreadMgr.h"
#include "fight/channels/FightChannelBindings.h"
#include "platform/engine/Application.h"
#include "platform/lua/Binder.h"
#include "platform/tasks/ThreadClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBatch = 1000;
constexpr int kNumbersPerIteration = 100 * kBatch;

const char* kFightModule = R"(
local BATCH = 1000
local set, send, st, cap, head, fast, mgr
local nextValue = 0

function GameLogicMain_Init() mgr = FightThreadMgr.inst end

function GameLogicMain_CreateFight(s, cfg)
    set, fast, nextValue = s, cfg.fast, 0
    head = LuaArrAccessExtension.HeadSize
    st = load("return {" .. string.rep("0,", BATCH + head + 1) .. "}")()
    st[1], st[2] = head, head
    send = LuaArrAccessAPI.CreateLuaShareAccess()
    lua_safe_pin_bind(st, send)
    cap = send:GetArrayCapacity()
    set.worldData.send = send
end

-- One batch per frame. A full ring holds the step until the main side has read enough (or the
-- fight is stopped): the producer waits rather than skipping frames.
function GameLogicMain_Update()
    local receive = set.worldData.receive
    while receive:HowManyCanWrite() < BATCH do
        if not mgr.IsFighting then return end
    end
    local v, st, head = nextValue, st, head  -- locals: registers, not upvalues, in the loops
    if fast then
        local w = send:GetWritePosition()
        local run = math.min(BATCH, cap - w)
        for i = w + 1, w + run do v = v + 1 st[i] = v end
        for i = head + 1, head + BATCH - run do v = v + 1 st[i] = v end
        send:MoveWritePosition(BATCH)
    else
        for _ = 1, BATCH do v = v + 1 send:WriteLong(v) end
    end
    nextValue = v
    set:CommitToMainThread()
end

function GameLogicMain_DisposeFight() end
)";

const char* kMainScript = R"(
BATCH, RING_BATCHES = 1000, 8
local head = LuaArrAccessExtension.HeadSize
set = FightCSDataSet()
local rt = load("return {" .. string.rep("0,", RING_BATCHES * BATCH + head + 1) .. "}")()
rt[1], rt[2] = head, head
local receive = LuaArrAccessAPI.CreateLuaShareAccess()
lua_safe_pin_bind(rt, receive)
local cap = receive:GetArrayCapacity()
set.worldData.receive = receive
local mgr = FightThreadMgr.inst
local expect = 0

-- Reads `total` numbers as they are published, checking the sequence; grants frames.
function Drain(total, fast)
    local got, e = 0, expect
    local rt, receive, set, cap, head = rt, receive, set, cap, head  -- registers in the loops
    while got < total do
        local upTo, r = set:GetMainThreadWritePos(), receive:GetReadPosition()
        if upTo ~= r then
            if fast then
                local last = upTo > r and upTo or cap
                for i = r + 1, last do e = e + 1 if rt[i] ~= e then error("got " .. rt[i] .. ", expected " .. e) end end
                local n = last - r
                if upTo < r then
                    for i = head + 1, upTo do e = e + 1 if rt[i] ~= e then error("got " .. rt[i] .. ", expected " .. e) end end
                    n = n + upTo - head
                end
                receive:MoveReadPosition(n)
                got = got + n
            else
                while receive:GetReadPosition() ~= upTo do
                    e = e + 1
                    local x = receive:ReadLong()
                    if x ~= e then error("got " .. x .. ", expected " .. e) end
                    got = got + 1
                end
            end
        elseif mgr:HasError() then
            error(mgr.errorMsg)
        end
        -- Frames owed to the fight: more than the ring holds, so that it never waits for one.
        for _ = mgr:GetClientCount() - mgr:GetFrameCount() + 1, RING_BATCHES + 2 do mgr:UpdateClient() end
    end
    expect = e
end
)";

// A persistent folder holding the fight module, the engine pointed at it; the fight is stopped
// and its manager dropped at the end.
struct FightFolder {
    fs::path root;
    FightFolder() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("vantor-bench-" + std::to_string(rd()));
        fs::create_directories(root / "Src/Module/Fight");
        std::ofstream(root / "Src/Module/Fight/GameLogicMain.lua") << kFightModule;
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

void BM_ScriptsAcrossTheFightThread(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    FightFolder folder;
    Engine::Lua::LuaEnv mainEnv;
    RegisterSharedArrayBindings(mainEnv);
    RegisterFightChannelBindings(mainEnv);
    RegisterFightBindings(mainEnv);
    LuaArrAccessAPI::RegisterPinFunc(mainEnv);
    mainEnv.DoString(kMainScript);
    auto mgr = FightThreadMgr::inst();
    mainEnv.DoString(std::string("FightThreadMgr.inst:CreateFight(set, '{fast = ") + (fast ? "true" : "false") + "}')");
    auto drain = Engine::Lua::GetGlobalFunction(mainEnv, "Drain");
    for (auto _ : state) {
        try {
            drain.Call(kNumbersPerIteration, fast);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    // The receive ring lives in the main state: no step may run once it is gone. A step under
    // way holds the fight state's lock; after it, the runner sees the fight stopped.
    FightThreadMgr::StopFight();
    mgr->luaEnv.load()->DoString("");
    if (mgr->HasError()) state.SkipWithError(mgr->errorMsg().value_or("").c_str());
    state.SetItemsProcessed(state.iterations() * kNumbersPerIteration);
}
BENCHMARK(BM_ScriptsAcrossTheFightThread)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same writing and checking of batches, one after the other on one thread,
// through a plain table.
void BM_ScriptsPlainLoop(benchmark::State& state) {
    Engine::Lua::LuaEnv env;
    env.DoString(R"(
        local t = {}
        for i = 1, 1000 do t[i] = 0 end
        local value, expect = 0, 0
        function Plain(total)
            local v, e = value, expect
            for _ = 1, total // 1000 do
                for i = 1, 1000 do v = v + 1 t[i] = v end
                for i = 1, 1000 do e = e + 1 if t[i] ~= e then error("got " .. t[i] .. ", expected " .. e) end end
            end
            value, expect = v, e
        end
    )");
    auto plain = Engine::Lua::GetGlobalFunction(env, "Plain");
    for (auto _ : state) plain.Call(kNumbersPerIteration);
    state.SetItemsProcessed(state.iterations() * kNumbersPerIteration);
}
BENCHMARK(BM_ScriptsPlainLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

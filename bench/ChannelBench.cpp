// Values per second through a fight channel against memcpy of the same slots: the commit alone,
// a commit with its publication on one thread, and CommitToMainThread on a producer thread with
// a reader on this thread reading up to the published position.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/channels/FightCSDataSet.h"
#include "fight/channels/FightChannelBindings.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using Ext = LuaArrAccessExtension;

namespace {

// A state holding a channel set whose world channel has a send and a receive ring of the given
// capacity (tables made by the scripts, pinned with "lua_safe_pin_bind").
struct ChannelState {
    LuaEnv env;
    std::shared_ptr<FightCSDataSet> set;
    explicit ChannelState(int capacity) {
        Engine::Lua::Require(env, &RegisterSharedArrayBindings);
        Engine::Lua::Require(env, &RegisterFightChannelBindings);
        LuaArrAccessAPI::RegisterPinFunc(env);
        env.DoString("local c = " + std::to_string(capacity) + R"(
            tables = {}
            local function Ring()
                local t = load("return {" .. string.rep("0,", c) .. "}")()
                t[1], t[2] = 2, 2
                local v = LuaArrAccessAPI.CreateLuaShareAccess()
                lua_safe_pin_bind(t, v)
                tables[#tables + 1] = t
                return v
            end
            set = FightCSDataSet()
            set.worldData.send = Ring()
            set.worldData.receive = Ring()
        )");
        StateLock lock(env.core().get());
        lua_State* L = env.L();
        lua_getglobal(L, "set");
        set = Stack<std::shared_ptr<FightCSDataSet>>::Get(L, -1);
        lua_pop(L, 1);
    }
};

// The physical limit: the same number of 16-byte slots copied between two buffers.
void BM_MemcpySlots(benchmark::State& state) {
    const auto k = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> a(k * 16, 1), b(k * 16);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), k * 16);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * k));
}
BENCHMARK(BM_MemcpySlots)->Arg(64)->Arg(1024);

// The commit alone: k values go back and forth between two rings of room k (one channel each
// way), so that nothing but commits runs; every commit moves k values.
void BM_CommitData(benchmark::State& state) {
    const auto k = static_cast<int32_t>(state.range(0));
    ChannelState ch(k + 3);
    FightCSData there, back;
    there.send = back.receive = ch.set->worldData->send;
    there.receive = back.send = ch.set->worldData->receive;
    for (int32_t i = 0; i < k; ++i) Ext::WriteLong(*there.send, i);
    for (auto _ : state) {
        there.CommitData();
        back.CommitData();
    }
    if (Ext::HowManyCanRead(*there.send) != k) state.SkipWithError("values lost");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * k);
}
BENCHMARK(BM_CommitData)->Arg(64)->Arg(1024);

// One thread: commit k values and publish, then consume them on the receive side.
void BM_CommitDataOneThread(benchmark::State& state) {
    const auto k = static_cast<int32_t>(state.range(0));
    ChannelState ch(k + 3);
    auto& send = *ch.set->worldData->send;
    auto& receive = *ch.set->worldData->receive;
    for (int32_t i = 0; i < k; ++i) Ext::WriteLong(send, i);
    for (auto _ : state) {
        ch.set->CommitToMainThread();
        // Consume on the receive side and mark the same slots written again (positions only).
        Ext::MoveReadPosition(receive, k);
        Ext::MoveWritePosition(send, k);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * k);
}
BENCHMARK(BM_CommitDataOneThread)->Arg(64)->Arg(1024);

// Two threads: the producer writes bursts of k values and commits them to the main thread; the
// reader (this thread) reads up to the published position and checks the sequence.
void BM_CommitToMainThread(benchmark::State& state) {
    const auto k = static_cast<int32_t>(state.range(0));
    ChannelState ch(4 * k + 3);
    auto set = ch.set;
    auto& send = *set->worldData->send;
    auto& receive = *set->worldData->receive;
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        int64_t next = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (Ext::HowManyCanWrite(receive) < k) {
                std::this_thread::yield();
                continue;
            }
            for (int32_t i = 0; i < k; ++i) Ext::WriteLong(send, next++);
            set->CommitToMainThread();
        }
    });
    int64_t expected = 0;
    bool ok = true;
    for (auto _ : state) {
        // One iteration consumes k values.
        for (int32_t got = 0; got < k;) {
            int32_t upTo = set->GetMainThreadWritePos();
            while (got < k && Ext::GetReadPosition(receive) != upTo) {
                ok &= Ext::ReadLong(receive) == expected++;
                ++got;
            }
        }
    }
    stop = true;
    producer.join();
    if (!ok) state.SkipWithError("values out of order");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * k);
}
BENCHMARK(BM_CommitToMainThread)->Arg(64)->Arg(1024)->UseRealTime();

}  // namespace

// The binder's cost per call against a hand-written lua_CFunction doing the same work.
#include <benchmark/benchmark.h>

#include "platform/lua/Binder.h"

using namespace Engine::Lua;

namespace {
// The work is a single addition, so nearly all the measured time is the cost of getting from Lua
// into C++ and back.
struct Counter {
    int64_t total = 0;
    int64_t Add(int64_t x) { return total += x; }
};

// The object arrives as the chunk's argument, and c:Add looks the method up again on each of the
// 1000 passes, so lookup is part of the cost. One run adds 1 + ... + 1000 = 500500.
constexpr const char* kLoop = "local c = ... for i = 1, 1000 do c:Add(i) end";

// The baseline: a userdata with a methods table holding a plain C function.
int RawAdd(lua_State* L) {
    // The userdata holds a pointer to the counter, hence the double indirection. A value of
    // another type raises a Lua error here.
    auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
    lua_Integer x = luaL_checkinteger(L, 2);
    lua_pushinteger(L, c->Add(x));
    return 1;
}

void RunLoop(benchmark::State& state, LuaEnv& env, const std::function<void(lua_State*)>& pushObject) {
    lua_State* L = env.L();
    luaL_loadstring(L, kLoop);
    // luaL_ref pops the compiled chunk and keeps it in the registry, so compiling stays outside
    // the timed loop.
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        // Must leave exactly one value on the stack, because the call below passes one argument.
        pushObject(L);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    // Items are single Add calls, 1000 per run of the chunk, so the rate reads as calls per
    // second.
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_HandWrittenCFunction(benchmark::State& state) {
    LuaEnv env;
    lua_State* L = env.L();
    Counter counter;
    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    // The stack holds the metatable, the methods table and the function. This call pops the
    // function into the methods table, and the next pops that table into __index.
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    // One small userdata is made per 1000 calls, so its allocation hardly shows. It points at the
    // local counter, which outlives the loop.
    RunLoop(state, env, [&](lua_State* S) {
        *static_cast<Counter**>(lua_newuserdata(S, sizeof(Counter*))) = &counter;
        luaL_setmetatable(S, "RawCounter");
    });
    benchmark::DoNotOptimize(counter.total);
}
BENCHMARK(BM_HandWrittenCFunction);

void BM_BoundMethod(benchmark::State& state) {
    LuaEnv env;
    Class<Counter>(env, "Bench.Counter").Method("Add", &Counter::Add);
    auto counter = std::make_shared<Counter>();
    // The shared pointer is pushed once per run as well, which keeps the two method benchmarks
    // alike apart from the call itself.
    RunLoop(state, env, [&](lua_State* S) { Stack<std::shared_ptr<Counter>>::Push(S, counter); });
    benchmark::DoNotOptimize(counter->total);
}
BENCHMARK(BM_BoundMethod);
// Free functions: a global table's field called with one integer, bound against hand-written.
constexpr const char* kFreeLoop = "local add = Bench.Add for i = 1, 1000 do add(i) end";
// Shared by the three free-function benchmarks and never reset; only the additions matter, not the
// sum.
int64_t freeTotal = 0;

int RawFreeAdd(lua_State* L) {
    lua_Integer x = luaL_checkinteger(L, 1);
    lua_pushinteger(L, freeTotal += x);
    return 1;
}

// The chunk fetches Bench.Add into a local once per run, so the lookup is not repeated per call.
// Bench.Add must be registered before this is called.
void RunFreeLoop(benchmark::State& state, LuaEnv& env) {
    lua_State* L = env.L();
    luaL_loadstring(L, kFreeLoop);
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    benchmark::DoNotOptimize(freeTotal);
}

void BM_HandWrittenFreeFunction(benchmark::State& state) {
    LuaEnv env;
    lua_State* L = env.L();
    lua_newtable(L);
    lua_pushcfunction(L, RawFreeAdd);
    lua_setfield(L, -2, "Add");
    lua_setglobal(L, "Bench");
    RunFreeLoop(state, env);
}
BENCHMARK(BM_HandWrittenFreeFunction);

// The same with the binder's type rule: only a number is an integer argument (no strings).
int RawStrictFreeAdd(lua_State* L) {
    // luaL_checkinteger would also take "5" or 5.0, while this test refuses both. luaL_argerror
    // does not return; the return only satisfies the compiler.
    if (!lua_isinteger(L, 1)) return luaL_argerror(L, 1, "integer expected");
    lua_pushinteger(L, freeTotal += lua_tointeger(L, 1));
    return 1;
}

void BM_HandWrittenStrictFreeFunction(benchmark::State& state) {
    LuaEnv env;
    lua_State* L = env.L();
    lua_newtable(L);
    lua_pushcfunction(L, RawStrictFreeAdd);
    lua_setfield(L, -2, "Add");
    lua_setglobal(L, "Bench");
    RunFreeLoop(state, env);
}
BENCHMARK(BM_HandWrittenStrictFreeFunction);

// Compare with the strict hand-written version, which applies the same argument rule; the plain
// one accepts more.
void BM_BoundFreeFunction(benchmark::State& state) {
    LuaEnv env;
    Function(env, "Bench.Add", [](int64_t x) { return freeTotal += x; });
    RunFreeLoop(state, env);
}
BENCHMARK(BM_BoundFreeFunction);
}  // namespace

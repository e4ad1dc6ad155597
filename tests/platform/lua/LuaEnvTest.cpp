#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/lua/Binder.h"
#include "platform/lua/LuaFunction.h"
#include "support/ErrorText.h"
#include "support/LuaScripts.h"

using namespace Engine::Lua;

namespace {

using LuaTest::Eval;

// A host object that keeps script values, reachable from every state it is bound in.
struct Tick {
    LuaFunction action;
    LuaTable data;
    LuaRef value;
};

void BindTick(LuaEnv& env, std::shared_ptr<Tick> tick) {
    Class<Tick>(env, "Test.Tick")
        .Property("action", [](Tick* t) { return t->action; }, [](Tick* t, LuaFunction f) { t->action = std::move(f); })
        .Property("data", [](Tick* t) { return t->data; }, [](Tick* t, LuaTable d) { t->data = std::move(d); })
        .Property("value", [](Tick* t) { return t->value; }, [](Tick* t, LuaRef v) { t->value = std::move(v); });
    Function(env, "Test.SharedTick", [tick]() { return tick; });
}

TEST(LuaRefTest, ValuesOfOneStateAreRefusedInAnother) {
    auto tick = std::make_shared<Tick>();
    LuaEnv a, b;
    BindTick(a, tick);
    BindTick(b, tick);
    a.DoString(R"(
        for i = 1, 5 do _G['pad' .. i] = function() end end
        local t = Test.SharedTick()
        t.action = function() return 'from A' end
        t.data = {name = 'A table'}
        t.value = 'A value'
    )");
    // B holds functions of its own under the registry indexes that A's references use.
    b.DoString(R"(
        keep = {}
        for i = 1, 8 do keep[i] = function() return 'B#' .. i end end
        function Read(key)
            local ok, v = pcall(function() return Test.SharedTick()[key] end)
            return ok and type(v) or v
        end
    )");
    for (const char* key : {"action", "data", "value"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Eval(b, std::string("return Read('") + key + "')"), "the value belongs to another Lua state");
    }
    // The owning state, its coroutines included, still gets its own values.
    EXPECT_EQ(Eval(a, "local t = Test.SharedTick() return t.action() .. ', ' .. t.data.name .. ', ' .. t.value"),
              "from A, A table, A value");
    EXPECT_EQ(Eval(a, "return coroutine.wrap(function() return Test.SharedTick().action() end)()"), "from A");

    // Pushes from the host: a plain reference, a global, an argument of a call into B.
    LuaRef table = a.DoString("return {}")[0];
    {
        StateLock lock(b.core().get());
        int top = lua_gettop(b.L());
        EXPECT_EQ(ErrorOf([&] { table.Push(b.L()); }), "the value belongs to another Lua state");
        EXPECT_EQ(ErrorOf([&] { Stack<LuaRef>::Push(b.L(), table); }), "the value belongs to another Lua state");
        EXPECT_EQ(lua_gettop(b.L()), top);
    }
    EXPECT_THROW(b.SetGlobal("stolen", table), LuaException);
    EXPECT_EQ(Eval(b, "return type(stolen)"), "nil");
    auto typeName = GetGlobalFunction(b, "type");
    EXPECT_EQ(ErrorOf([&] { typeName.Call<std::string>(table); }), "the value belongs to another Lua state");
    a.SetGlobal("mine", table);
    EXPECT_EQ(Eval(a, "return type(mine)"), "table");

    // A reference whose state is closed is nil everywhere.
    auto closed = std::make_unique<LuaEnv>();
    LuaRef orphan = closed->DoString("return {}")[0];
    closed.reset();
    b.SetGlobal("orphan", orphan);
    EXPECT_EQ(Eval(b, "return type(orphan)"), "nil");
    EXPECT_EQ(lua_gettop(a.L()), 0);
    EXPECT_EQ(lua_gettop(b.L()), 0);
}

struct Unbound {};

template <class T, size_t>
using Same = T;

template <size_t... I>
int CallWithMany(const LuaFunction& f, std::index_sequence<I...>) {
    return f.Call<int>(static_cast<int>(I + 1)...);
}
template <size_t... I>
int CallbackWithMany(lua_State* L, std::index_sequence<I...>) {
    auto cb = Stack<std::function<int(Same<int, I>...)>>::Get(L, 1);
    return cb(static_cast<int>(I + 1)...);
}

TEST(LuaFunctionTest, FailedArgumentConversionsLeaveTheStackAsItWas) {
    LuaEnv a, b;
    Class<Unbound>(a, "Test.Unbound");  // bound in a only
    b.DoString("calls = 0 function f(x) calls = calls + 1 return 7 end");
    LuaRef foreign = a.DoString("return {}")[0];
    auto unbound = std::make_shared<Unbound>();
    auto f = GetGlobalFunction(b, "f");
    std::function<int(LuaRef)> byRef;
    std::function<int(std::shared_ptr<Unbound>)> byObject;
    {
        StateLock lock(b.core().get());
        lua_getglobal(b.L(), "f");
        byRef = Stack<std::function<int(LuaRef)>>::Get(b.L(), -1);
        byObject = Stack<std::function<int(std::shared_ptr<Unbound>)>>::Get(b.L(), -1);
        lua_pop(b.L(), 1);
    }
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"function, unbound class", [&] { f.Call<int>(unbound); }, "type not bound in this state: Test.Unbound"},
        {"function, foreign value", [&] { f.Call<int>(foreign); }, "the value belongs to another Lua state"},
        {"callback, unbound class", [&] { byObject(unbound); }, "type not bound in this state: Test.Unbound"},
        {"callback, foreign value", [&] { byRef(foreign); }, "the value belongs to another Lua state"},
    };
    int top = lua_gettop(b.L());
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        int wrong = 0;
        for (int i = 0; i < 1000; ++i) wrong += ErrorOf(c.call) != c.message;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(lua_gettop(b.L()), top);
    }
    EXPECT_EQ(f.Call<int>(1), 7);
    EXPECT_EQ(Eval(b, "return calls"), "1");  // no failed call reached the function
}

TEST(LuaFunctionTest, CallsMakeRoomForTheirArguments) {
    LuaEnv env;
    env.DoString("function Sum(...) local s = 0 for _, v in ipairs({...}) do s = s + v end return s end");
    auto sum = GetGlobalFunction(env, "Sum");
    // From inside a bound function only a small part of the stack is free.
    Function(env, "Test.Relay", [&sum]() { return CallWithMany(sum, std::make_index_sequence<60>{}); });
    Function(env, "Test.RelayCallback", [](lua_State* L) {
        return CallbackWithMany(L, std::make_index_sequence<60>{});
    });
    EXPECT_EQ(Eval(env, "return Test.Relay()"), "1830");
    EXPECT_EQ(Eval(env, "return Test.RelayCallback(Sum)"), "1830");

    // A stack that cannot grow is a clear error, and stays as it was.
    lua_State* L = env.L();
    const int filled = LUAI_MAXSTACK - 10;
    ASSERT_TRUE(lua_checkstack(L, filled));
    for (int i = 0; i < filled; ++i) lua_pushnil(L);
    EXPECT_EQ(ErrorOf([&] { sum.Call<int>(1); }), "stack overflow (no Lua stack space for the call)");
    EXPECT_EQ(lua_gettop(L), filled);
    lua_settop(L, 0);
    EXPECT_EQ(sum.Call<int>(1, 2), 3);
}

}  // namespace

namespace {

// Holds `env`'s lock on a thread of its own until `release` is set.
struct Holder {
    std::atomic<bool> holding{false}, release{false};
    std::thread thread;
    explicit Holder(LuaEnv& env)
        : thread([this, &env] {
              StateLock lock(env.core().get());
              holding = true;
              while (!release.load()) std::this_thread::yield();
          }) {
        while (!holding.load()) std::this_thread::yield();
    }
    ~Holder() {
        release = true;
        thread.join();
    }
};

}  // namespace

TEST(StateLockTest, AThreadInsideOneStateNeverWaitsForAnotherStatesScriptFunctions) {
    LuaEnv main, fight;
    fight.core()->rank = 1;
    fight.DoString("function f() return 7 end");
    main.DoString("function g() return 8 end");
    auto f = GetGlobalFunction(fight, "f");
    auto g = GetGlobalFunction(main, "g");
    struct Case {
        const char* what;
        std::function<int()> call;
        bool refused;
    } cases[] = {
        // From inside the main state: a fight function while the fight state is busy.
        {"script call into a higher rank", [&] {
             StateLock inMain(main.core().get());
             return f.Call<int>();
         }, true},
        // From inside the fight state: a main function while the main state is busy.
        {"script call into a lower rank", [&] {
             StateLock inFight(fight.core().get());
             return g.Call<int>();
         }, true},
        // The main thread entering the fight state by design (as CreateFight does) waits.
        {"designed entry into a higher rank", [&] {
             StateLock inMain(main.core().get());
             StateLock enter(fight.core().get());
             return f.Call<int>();
         }, false},
        // Against the rank order even a designed entry does not wait.
        {"designed entry into a lower rank", [&] {
             StateLock inFight(fight.core().get());
             StateLock enter(main.core().get());
             return 0;
         }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The state the call enters is held by another thread for a while.
        bool intoFight = std::string(c.what).find("higher") != std::string::npos;
        std::string error;
        int result = 0;
        {
            Holder busy(intoFight ? fight : main);
            std::thread caller([&] {
                try {
                    result = c.call();
                } catch (const LuaException& e) {
                    error = e.what();
                }
            });
            if (c.refused) {
                caller.join();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                busy.release = true;  // the caller waits until the holder lets go
                caller.join();
            }
        }
        if (c.refused) {
            EXPECT_EQ(error, kStateBusyMessage);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(result, 7);
        }
    }
    // A thread in no state waits, and a free state is entered at once from inside another.
    {
        StateLock inMain(main.core().get());
        EXPECT_EQ(f.Call<int>(), 7);
    }
    EXPECT_EQ(g.Call<int>(), 8);
}

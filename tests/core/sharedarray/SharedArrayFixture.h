#pragma once
// A real Lua state with the shared-array bindings and "lua_safe_pin_bind", and helpers to run
// snippets and read their first result.
#include <gtest/gtest.h>

#include <string>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/lua/Binder.h"

class SharedArrayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Lua::Require(env, &RegisterSharedArrayBindings);
        LuaArrAccessAPI::RegisterPinFunc(env);
        // Ring(c): a table whose array part holds exactly c numbers, both positions at 2,
        // bound to a new view.
        env.DoString(R"(
            function Table(c) return load("return {" .. string.rep("0,", c) .. "}")() end
            function Ring(c)
                local t = Table(c)
                t[1], t[2] = 2, 2
                local v = LuaArrAccessAPI.CreateLuaShareAccess()
                lua_safe_pin_bind(t, v)
                return t, v
            end
            -- The error text of a call, or "ok".
            function Err(f, ...)
                local ok, e = pcall(f, ...)
                return ok and "ok" or tostring(e)
            end
        )");
    }

    template <class T>
    T Eval(const std::string& code) {
        auto results = env.DoString(code);
        Engine::Lua::StateLock lock(env.core().get());
        lua_State* L = env.L();
        if (results.empty()) lua_pushnil(L);
        else results[0].Push(L);
        T value = Engine::Lua::Stack<T>::Get(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // The first result as text (numbers as Lua writes them).
    std::string Str(const std::string& code) { return Eval<std::string>("return tostring((function() " + code + " end)())"); }
    int64_t Int(const std::string& code) { return Eval<int64_t>(code); }

    Engine::Lua::LuaEnv env;
};

#pragma once
// A real Lua state with the shared-array bindings and "lua_safe_pin_bind", and helpers to run
// snippets and read their first result.
#include <gtest/gtest.h>

#include <string>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

class SharedArrayFixture : public LuaTest::Scripts<> {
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
        )");
        LuaTest::DefineErr(env);
    }

    // The block's result as text (numbers as Lua writes them).
    std::string Str(const std::string& code) { return EvalBlock(code); }
    int64_t Int(const std::string& code) { return LuaTest::Value<int64_t>(env, code); }
};

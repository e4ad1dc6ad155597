#pragma once
// Real Lua states with the shared-array and channel bindings.
#include <gtest/gtest.h>

#include <string>

#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/channels/FightCSDataSet.h"
#include "fight/channels/FightChannelBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

inline void PrepareChannelState(Engine::Lua::LuaEnv& env) {
    Engine::Lua::Require(env, &RegisterSharedArrayBindings);
    Engine::Lua::Require(env, &RegisterFightChannelBindings);
    LuaArrAccessAPI::RegisterPinFunc(env);
    // Ring(c): a pinned ring over a table whose array part holds exactly c numbers (kept in
    // `tables` so that it lives as long as its view).
    env.DoString(R"(
        tables = {}
        function Ring(c)
            local t = load("return {" .. string.rep("0,", c) .. "}")()
            t[1], t[2] = 2, 2
            local v = LuaArrAccessAPI.CreateLuaShareAccess()
            lua_safe_pin_bind(t, v)
            tables[v] = t
            return v, t
        end
        -- Everything readable in a ring, as text.
        function Drain(v, upTo)
            local s = {}
            while v:HowManyCanRead() > 0 and (upTo == nil or v:GetReadPosition() ~= upTo) do
                s[#s + 1] = tostring(v:ReadLong())
            end
            return table.concat(s, ",")
        end
    )");
    LuaTest::DefineErr(env);
}

#pragma once
// Lua snippets in tests: a chunk that has to run, its first result as text or as a host value,
// the message of the error it raises, a table of error cases, and a fixture with a state of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lua/LuaEnv.h"
#include "platform/lua/Stack.h"

namespace LuaTest {

using Engine::Lua::LuaEnv;

// Runs the chunk; an error fails the test with its message, and the test goes on.
inline void Run(LuaEnv& env, const std::string& code) {
    try {
        env.DoString(code);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// The chunk's first result through tostring (every byte kept); "" when it returns nothing.
inline std::string Eval(LuaEnv& env, const std::string& code) {
    Engine::Lua::StateLock lock(env.core().get());
    auto r = env.DoString(code);
    if (r.empty()) return "";
    lua_State* L = env.L();
    r[0].Push(L);
    size_t n = 0;
    const char* s = luaL_tolstring(L, -1, &n);
    std::string out(s, n);
    lua_pop(L, 2);
    return out;
}

// The block's result through tostring, the block run as a function body ("nil" when it
// returns nothing).
inline std::string EvalBlock(LuaEnv& env, const std::string& code) {
    return Eval(env, "return tostring((function() " + code + " end)())");
}

// The chunk's first result as a host value (nil when it returns nothing).
template <class T>
T Value(LuaEnv& env, const std::string& code) {
    Engine::Lua::StateLock lock(env.core().get());
    auto r = env.DoString(code);
    lua_State* L = env.L();
    if (r.empty()) lua_pushnil(L);
    else r[0].Push(L);
    T value = Engine::Lua::Stack<T>::Get(L, -1);
    lua_pop(L, 1);
    return value;
}

// The message of the error the chunk raises; "" when it raises none.
inline std::string ErrorOf(LuaEnv& env, const std::string& code) {
    try {
        env.DoString(code);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

template <class T>
void SetGlobal(LuaEnv& env, const char* name, const T& value) {
    Engine::Lua::StateLock lock(env.core().get());
    Engine::Lua::Stack<T>::Push(env.L(), value);
    lua_setglobal(env.L(), name);
}

// Defines the script function Err(f, ...): the error text of the call, or "ok".
inline void DefineErr(LuaEnv& env) {
    env.DoString(R"(
        function Err(f, ...)
            local ok, e = pcall(f, ...)
            return ok and "ok" or tostring(e)
        end
    )");
}

// Defines the script checks eq(got, want, what) and fails(f, text): each raises an error that
// names the caller's line when the value differs, or when f does not fail with the text.
inline void DefineChecks(LuaEnv& env) {
    env.DoString(R"(
        function eq(got, want, what)
            if got ~= want then
                error((what or 'value') .. ': got ' .. tostring(got) .. ', want ' .. tostring(want), 2)
            end
        end
        function fails(f, text)
            local ok, err = pcall(f)
            if ok then error('no error, want ' .. text, 2) end
            if not tostring(err):find(text, 1, true) then
                error('error "' .. tostring(err) .. '", want ' .. text, 2)
            end
        end
    )");
}

struct Case {
    std::string code;
    std::string expected;
};

// Each chunk raises a Lua error whose message holds its expected text.
inline void ExpectErrors(LuaEnv& env, const std::vector<Case>& cases) {
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            env.DoString(c.code);
            ADD_FAILURE() << "no error";
        } catch (const Engine::Lua::LuaException& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// A fixture (on Base) with a Lua state of its own and the helpers above on it.
template <class Base = ::testing::Test>
class Scripts : public Base {
protected:
    void Run(const std::string& code) { LuaTest::Run(env, code); }
    std::string Eval(const std::string& code) { return LuaTest::Eval(env, code); }
    std::string EvalBlock(const std::string& code) { return LuaTest::EvalBlock(env, code); }
    std::string ErrorOf(const std::string& code) { return LuaTest::ErrorOf(env, code); }
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        LuaTest::SetGlobal(env, name, value);
    }
    void ExpectErrors(const std::vector<Case>& cases) { LuaTest::ExpectErrors(env, cases); }

    LuaEnv env;
};

}  // namespace LuaTest

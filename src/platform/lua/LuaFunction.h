#pragma once
// A script function held by the host: called with typed arguments under the state's lock
// (never waiting for it from inside another state: see StateLock).
// An empty LuaFunction (the global was absent or not a function) does nothing when tested.
#include "platform/lua/Stack.h"

namespace Engine::Lua {

class LuaFunction {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : _ref(std::move(ref)) {}

    bool valid() const { return _ref.valid(); }
    explicit operator bool() const { return valid(); }
    const LuaRef& ref() const { return _ref; }

    // Calls with the arguments; R is void, one value type, or std::vector<LuaRef> for all results.
    template <class R = void, class... A>
    R Call(const A&... args) const {
        return CallFunction<R>(_ref, args...);
    }

private:
    LuaRef _ref;
};

template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& f) { f.ref().Push(L); }
    static LuaFunction Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TFUNCTION) ThrowTypeError(L, idx, "function");
        return LuaFunction(LuaRef(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION || lua_type(L, idx) <= LUA_TNIL; }
};

// The global `name` as a function; empty when it is absent or not a function.
inline LuaFunction GetGlobalFunction(LuaEnv& env, const std::string& name) {
    LuaRef r = env.GetGlobal(name);
    if (r.type() != LUA_TFUNCTION) return {};
    return LuaFunction(std::move(r));
}

}  // namespace Engine::Lua

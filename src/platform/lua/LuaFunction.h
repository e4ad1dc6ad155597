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
        auto core = _ref.core();
        if (!core || !core->L) throw LuaException("the script state is closed", "");
        StateLock lock(core.get(), StateLock::ScriptCall);
        lua_State* L = core->L;
        DrainPendingReleases(core.get());
        int base = lua_gettop(L);
        // Every path leaves the stack as it was, a failed argument conversion too.
        struct Restore {
            lua_State* s;
            int b;
            ~Restore() { lua_settop(s, b); }
        } restore{L, base};
        ReserveCallStack(L, static_cast<int>(sizeof...(A)));
        _ref.Push(L);
        (Stack<Bare<A>>::Push(L, args), ...);
        constexpr bool all = std::is_same_v<R, std::vector<LuaRef>>;
        ProtectedCall(L, sizeof...(A), all ? LUA_MULTRET : (std::is_void_v<R> ? 0 : 1));
        if constexpr (all) {
            std::vector<LuaRef> out;
            for (int i = base + 1; i <= lua_gettop(L); ++i) out.emplace_back(L, i);
            return out;
        } else if constexpr (!std::is_void_v<R>) {
            return R(Stack<Bare<R>>::Get(L, -1));
        }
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

#pragma once
// Creating views and binding script tables to them: the global C function
// "lua_safe_pin_bind"(table, view) of every state.
#include <atomic>
#include <memory>
#include <string>

#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaTableRawDef.h"
#include "platform/lua/LuaEnv.h"

class LuaArrAccessAPI {
public:
    static inline std::atomic<bool> IsLuajit{false};

    static void Init(bool isJit);
    // A new unbound view: LuaJitArrAccess when IsLuajit is set, else LuaArrAccess64.
    static std::shared_ptr<LuaArrAccess> CreateLuaShareAccess();
    // Sets the global "lua_safe_pin_bind" of the state, after checking that the views read
    // tables as the linked interpreter lays them out. Throws LuaAdapterException when the
    // global cannot be set.
    static void RegisterPinFunc(Engine::Lua::LuaEnv& env);
    // The body of "lua_safe_pin_bind": binds argument 2 (a view) to argument 1 when that is a
    // table; anything but a view as argument 2 is an invalid-cast error. The state keeps the
    // bound table alive until the view is bound again or the scripts call its OnGC.
    static int PinFunction(lua_State* L);
    // Lets the state collect the table it keeps for view (the scripts' OnGC). Call with the lock.
    static void ReleasePin(lua_State* L, const LuaArrAccess* view) noexcept;

    // The start-up self-test: builds a table with a known array and reads and writes it through
    // `layout`. Empty when everything matched, else what did not. Call with the state's lock.
    static std::string CheckTableLayout(lua_State* L, const LuaTableLayout& layout = kLua53TableLayout);
    // The recorded outcome of the self-test ("" when it passed); while it holds a mismatch,
    // the pin function refuses to bind.
    static std::string LayoutError();
    static void RecordLayoutError(std::string error);
};

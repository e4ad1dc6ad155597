/*
 * Turns the arguments of a script's print into a colour and one joined text on the Lua stack, then
 * logs them. LuaPrint does the conversions, which may raise Lua errors, before EmitGuarded, which
 * keeps C++ exceptions from passing through Lua's frames.
 */
#include "core/log/LuaPrint.h"

#include "core/log/LogUtil.h"

namespace {
void EmitGuarded(lua_State* L, int colourIdx, int messageIdx) noexcept {
    try {
        size_t cn = 0, mn = 0;
        const char* c = lua_tolstring(L, colourIdx, &cn);
        const char* m = lua_tolstring(L, messageIdx, &mn);
        // No argument list is passed, so braces in the script's text stay literal.
        LogUtil::InfoColor(std::string_view(c, cn), std::string_view(m, mn));
    } catch (...) {
        // Logging never fails its caller.
    }
}

// tostring(value at idx), left on the stack; a failure inside tostring is raised to the caller.
void ToString(lua_State* L, int tostringIdx, int idx) {
    lua_pushvalue(L, tostringIdx);
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) luaL_error(L, "'tostring' must return a string to 'print'");
}
}  // namespace

int LuaPrint(lua_State* L) {
    int n = lua_gettop(L);
    if (lua_getglobal(L, "tostring") != LUA_TFUNCTION) return luaL_error(L, "can not get tostring in print:");
    int ts = lua_gettop(L);
    if (n >= 1) ToString(L, ts, 1);
    else lua_pushliteral(L, "");
    int colour = lua_gettop(L);
    lua_pushliteral(L, "LUA: ");
    int parts = 1;
    for (int i = 2; i <= n; ++i) {
        if (i > 2) {
            lua_pushliteral(L, "\t");
            ++parts;
        }
        ToString(L, ts, i);
        ++parts;
    }
    lua_pushliteral(L, "\n");
    // The count leaves out the line feed, hence + 1: print("red", 1, 2) joins "LUA: ", "1", a tab,
    // "2" and the line feed, 4 + 1 pieces.
    lua_concat(L, parts + 1);
    EmitGuarded(L, colour, lua_gettop(L));
    return 0;
}

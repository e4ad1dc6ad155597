/*
 * Supplies opener functions for native Lua modules: one forwards to the library's own opener, the
 * others share a helper that returns a small descriptive table.
 */
#include "platform/lua/Builtins.h"

extern "C" int luaopen_lpeg(lua_State* L);

namespace Engine::Lua {

int OpenLpeg(lua_State* L) { return luaopen_lpeg(L); }

namespace {
// Each setfield pops the value pushed before it, so just the table remains as the single result.
int OpenUnavailable(lua_State* L, const char* name) {
    lua_newtable(L);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "available");
    lua_pushstring(L, name);
    lua_setfield(L, -2, "name");
    return 1;
}
}  // namespace

int OpenProtobufC(lua_State* L) { return OpenUnavailable(L, "protobuf.c"); }
int OpenSprotoCore(lua_State* L) { return OpenUnavailable(L, "sproto.core"); }

}  // namespace Engine::Lua

#pragma once
// Native modules that `require` finds without a file.
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {

int OpenLpeg(lua_State* L);      // Debian's LPeg
// The two message codecs are not provided here: these openers give an empty module table
// whose field `available` is false, so scripts can tell.
int OpenProtobufC(lua_State* L);
int OpenSprotoCore(lua_State* L);

}  // namespace Engine::Lua

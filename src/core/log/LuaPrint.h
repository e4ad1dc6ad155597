#pragma once
#include "platform/lua/LuaEnv.h"

// The scripts' `print`: the first argument is the colour, the others are joined by tabs into
// "LUA: " + text + "\n", sent through LogUtil::InfoColor.
int LuaPrint(lua_State* L);

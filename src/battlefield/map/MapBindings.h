#pragma once
#include "platform/lua/LuaEnv.h"

// The map root, its run-time objects, the map sorters and map templates for scripts, under Vantor.
void RegisterMapBindings(Engine::Lua::LuaEnv& env);

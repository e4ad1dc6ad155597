#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the fight folder: FightThreadMgr and FightTick.
void RegisterFightBindings(Engine::Lua::LuaEnv& env);

#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the engine stand-in's types (under the global table `Engine`).
void RegisterEngineBindings(LuaEnv& env);
// Only the value types (vectors), for states that get no scene types (the fight state).
void RegisterEngineValueTypes(LuaEnv& env);
}  // namespace Engine::Lua

#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the engine stand-in's types (under the global table `Engine`).
void RegisterEngineBindings(LuaEnv& env);
}  // namespace Engine::Lua

#pragma once
#include "platform/lua/LuaEnv.h"

// The shared-array views, their API and ring extension, and the string and object registries.
void RegisterSharedArrayBindings(Engine::Lua::LuaEnv& env);

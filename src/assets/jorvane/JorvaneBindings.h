#pragma once
#include "platform/lua/LuaEnv.h"

// The resource framework's loaders that scripts use.
void RegisterJorvaneBindings(Engine::Lua::LuaEnv& env);

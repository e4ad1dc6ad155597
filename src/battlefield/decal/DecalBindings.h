#pragma once
#include "platform/lua/LuaEnv.h"

// Decals, decal masks and the decal builder for scripts (global names), with the engine's
// meshes and mesh filters they hand out.
void RegisterDecalBindings(Engine::Lua::LuaEnv& env);

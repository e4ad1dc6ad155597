#pragma once
#include "platform/lua/LuaEnv.h"

// The asset facade, auto-release, content paths and the preload records.
void RegisterAssetFacadeBindings(Engine::Lua::LuaEnv& env);

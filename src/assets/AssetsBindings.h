#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the assets folder.
void RegisterAssetsBindings(Engine::Lua::LuaEnv& env);

#pragma once
#include "platform/lua/LuaEnv.h"

// SplashScreenScript and its State enum, for the main state (after the engine scene types).
void RegisterSplashBindings(Engine::Lua::LuaEnv& env);

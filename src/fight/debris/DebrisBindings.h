#pragma once
#include "platform/lua/LuaEnv.h"

// Lasers and debris for the main state: Vantor.LaserBlock, Vantor.ExplosionForceModify,
// Vantor.ExplosionSpeedSetting and ExplosionForce, all component types.
void RegisterDebrisBindings(Engine::Lua::LuaEnv& env);

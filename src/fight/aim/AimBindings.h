#pragma once
#include "platform/lua/LuaEnv.h"

// The aim line and the shot trails for the main state: Vantor.AimLineRenderer,
// Vantor.MyLineRenderer and TrailBulletRenderer, all component types.
void RegisterAimBindings(Engine::Lua::LuaEnv& env);

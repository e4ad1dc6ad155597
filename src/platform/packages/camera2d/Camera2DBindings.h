#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the 2D camera framework: `Engine.Camera2D.CameraCore2D`, its numeric
// boundaries and its shake presets.
// Registers the engine's scene types first when the state lacks them.
void RegisterCamera2DBindings(LuaEnv& env);
}  // namespace Engine::Lua

#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the engine stand-in's scene side, under `Engine`: objects, scene objects,
// components and transforms, renderers, animators, cameras, the screen, input, layers, render
// settings, textures, the engine UI's components and the UI toolkit's objects, with their value
// types (quaternion, matrix, colours, rectangles, bounds). Registers the engine's value types
// first.
void RegisterEngineSceneBindings(LuaEnv& env);
}  // namespace Engine::Lua

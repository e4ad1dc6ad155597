#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the engine stand-in's scene side, under `Engine`: objects, scene objects,
// components and transforms, renderers, animators, cameras, the screen, input, layers, render
// settings, textures, the engine UI's components and the UI toolkit's objects, with their value
// types (quaternion, matrix, colours, rectangles, bounds). Registers the engine's value types
// first.
void RegisterEngineSceneBindings(LuaEnv& env);
// Its parts, each requiring the parts it builds on: the value types; objects, scene objects,
// components and transforms; renderers, animators, cameras, the screen, input, layers, render
// settings and textures; the engine UI's components and the UI toolkit's objects.
void RegisterEngineSceneValueBindings(LuaEnv& env);
void RegisterEngineObjectBindings(LuaEnv& env);
void RegisterEngineRenderBindings(LuaEnv& env);
void RegisterEngineUiBindings(LuaEnv& env);
}  // namespace Engine::Lua

#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of sprites and sprite atlases (`Engine.Sprite`, `Engine.SpriteAtlas`).
// Registers the engine's scene side first (objects, textures, rectangles).
void RegisterEngineSpriteBindings(LuaEnv& env);
}  // namespace Engine::Lua

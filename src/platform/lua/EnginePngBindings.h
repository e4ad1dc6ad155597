#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// `Engine.PngFile.Save(texture, relativePath)`: a texture's pixels as a PNG in the persistent
// folder. Registers the engine's render types (textures) first when the state lacks them.
void RegisterEnginePngBindings(LuaEnv& env);
}  // namespace Engine::Lua

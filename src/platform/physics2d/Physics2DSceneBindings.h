#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// The 2D physics types as scene components for scripts: Engine.Body2D, the colliders as
// behaviours (so the component members reach them), and all of them as component types that
// `FindComponent(type)` and `AddComponent(type)` take. Registers the engine's scene types and
// the colliders first when the state lacks them.
void RegisterPhysics2DSceneBindings(LuaEnv& env);
}  // namespace Engine::Lua

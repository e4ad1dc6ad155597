#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// The engine's 2D colliders for scripts: Engine.Collider2D and Engine.BoxCollider2D,
// Engine.CircleCollider2D, Engine.PolygonCollider2D (with the engine's vectors).
void RegisterPhysics2DBindings(LuaEnv& env);
}  // namespace Engine::Lua

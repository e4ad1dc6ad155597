#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// The engine's 2D colliders for scripts: Engine.Collider and Engine.BoxCollider,
// Engine.CircleCollider, Engine.PolygonCollider (with the engine's vectors), and the world's
// queries: Engine.PhysicsWorld2D with its hit records, Engine.LineHit2D.
void RegisterPhysics2DBindings(LuaEnv& env);
}  // namespace Engine::Lua

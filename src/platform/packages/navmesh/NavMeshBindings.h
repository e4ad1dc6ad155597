#pragma once
// The navigation stand-in for scripts: Engine.NavMesh, NavMeshData, NavMeshPath, NavMeshHit,
// NavMeshAgent, NavMeshDataInstance and NavMeshPathStatus.
namespace Engine::Lua {
class LuaEnv;
void RegisterNavMeshBindings(LuaEnv& env);
}  // namespace Engine::Lua

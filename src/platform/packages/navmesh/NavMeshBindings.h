#pragma once
// The navigation stand-in for scripts: Engine.NavMesh, NavMeshData, NavMeshRoute, NavMeshPoint,
// NavMeshWalker, NavMeshDataHandle and NavMeshRouteStatus.
namespace Engine::Lua {
class LuaEnv;
void RegisterNavMeshBindings(LuaEnv& env);
}  // namespace Engine::Lua

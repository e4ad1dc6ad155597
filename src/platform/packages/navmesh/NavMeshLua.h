#pragma once
// The navigation stand-in's value types as they cross into scripts (copied in and out).
#include "platform/lua/EngineLua.h"
#include "platform/lua/Stack.h"
#include "platform/packages/navmesh/NavMesh.h"

namespace Engine::Lua {
template <>
struct IsValueClass<Engine::NavMeshPoint> : std::true_type {};
template <>
struct IsValueClass<Engine::NavMeshDataHandle> : std::true_type {};
}  // namespace Engine::Lua

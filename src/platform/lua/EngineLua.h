#pragma once
// The engine's value types as they cross into scripts (copied in and out).
#include "platform/engine/MathTypes.h"
#include "platform/lua/Stack.h"

namespace Engine::Lua {
template <>
struct IsValueClass<Engine::Vector2> : std::true_type {};
template <>
struct IsValueClass<Engine::Vector3> : std::true_type {};
}  // namespace Engine::Lua

#pragma once
// How the engine's 2D physics values cross to scripts: hits by value.
#include "platform/lua/Stack.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace Engine::Lua {
template <>
struct IsValueClass<Engine::LineHit2D> : std::true_type {};
}  // namespace Engine::Lua

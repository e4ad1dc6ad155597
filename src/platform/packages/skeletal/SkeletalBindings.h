#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the skeletal run time's component, `Engine.Skeletal.SkeletonAnimationComponent`.
// Registers the engine's scene types first when the state lacks them.
void RegisterSkeletalBindings(LuaEnv& env);
}  // namespace Engine::Lua

#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the animation bridge: `Vantor.SkeletalAnimationController` and
// `Vantor.AnimationTransition`. Registers the skeletal run time's types first when the state
// lacks them.
void RegisterAnimationBindings(Engine::Lua::LuaEnv& env);

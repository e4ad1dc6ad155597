#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the fight's render side: `Vantor.SmoothMotionDriver`,
// `Quendal.FSTransformComponent` and `Quendal.TransformData`.
void RegisterMotionBindings(Engine::Lua::LuaEnv& env);

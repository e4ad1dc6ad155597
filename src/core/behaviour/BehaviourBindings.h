#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the script-driven components: LuaBehaviour, the three updaters,
// RoutineRunner, UnscaleTimeCom and the fixed-step interpolation trio, each addable by its
// class table. Registers the engine's scene types first when the state lacks them.
void RegisterBehaviourBindings(Engine::Lua::LuaEnv& env);

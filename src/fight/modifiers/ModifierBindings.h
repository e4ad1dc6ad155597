#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of `Modifier`, `FactorModifier`, `GameModifier` and `Modifier.BuffModifier`.
// Registers the physics package's bindings first when `Quendal.FP` is not in the state yet, and
// lets FP's comparisons take a modifier as their second operand.
void RegisterModifierBindings(Engine::Lua::LuaEnv& env);

#pragma once
#include "platform/lua/LuaEnv.h"

// The world manager's queries for the fight scripts: Quendal.Physics2DWorldManager's Raycast, ...,
// FindNearAttackTarget, with the value types Quendal.NearAttackTarget and Quendal.DistanceOutput.
void RegisterPhysicsQueryBindings(Engine::Lua::LuaEnv& env);

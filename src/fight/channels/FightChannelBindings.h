#pragma once
#include "platform/lua/LuaEnv.h"

// The fight channels (FightCSData, FightCSDataSet). Register the shared-array bindings first:
// the channels hold their views.
void RegisterFightChannelBindings(Engine::Lua::LuaEnv& env);

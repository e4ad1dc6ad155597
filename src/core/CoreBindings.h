#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the core folder: AppConfig, Utility, LogUtil, Logger.
void RegisterCoreBindings(Engine::Lua::LuaEnv& env);

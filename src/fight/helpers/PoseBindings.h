#pragma once
#include "platform/lua/LuaEnv.h"

// The pose records for scripts of either state: BodyInfo with its pool (BodyInfo.Pool, of type
// BodyInfoPool), and BodyExtensions' tolerances and SyncBodyAndFixtureInfo (also a member of
// Quendal.Body).
void RegisterPoseRecordBindings(Engine::Lua::LuaEnv& env);
// The main state's capture component, SyncBodyInfo (with the records and the scene types).
void RegisterPoseBindings(Engine::Lua::LuaEnv& env);

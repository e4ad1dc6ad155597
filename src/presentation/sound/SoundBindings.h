#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the sound manager: `Vantor.SoundMgr`, `Vantor.SoundMoveObj` and
// `Vantor.SoundEventStub`. Registers the sound middleware's types first.
void RegisterSoundBindings(Engine::Lua::LuaEnv& env);

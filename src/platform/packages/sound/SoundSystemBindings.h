#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of the sound middleware: `Engine.SoundEmitter`, `Engine.SoundListener` and the
// record of `Engine.SoundSystem`. Registers the engine's scene types first when the state lacks them.
void RegisterSoundSystemBindings(LuaEnv& env);
}  // namespace Engine::Lua

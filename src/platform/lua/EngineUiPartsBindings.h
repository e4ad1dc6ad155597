#pragma once
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {
// Script bindings of `Engine.UiRectangle`, `Engine.UiTextField`, `Engine.LegacyAnimation` and
// `Engine.SortingGroup`.
// Registers the engine's scene types first when the state lacks them.
void RegisterEngineUiPartsBindings(LuaEnv& env);
}  // namespace Engine::Lua

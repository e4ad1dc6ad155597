#pragma once
#include "platform/lua/LuaEnv.h"

namespace Quendal {
// Quendal.FSBodyComponent (a component type) and Quendal.InterpolateMode, for the main state.
void RegisterFSBodyBindings(Engine::Lua::LuaEnv& env);
}  // namespace Quendal

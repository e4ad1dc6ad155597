#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the clipping helper: `ClipperHelper` and `Delaunay.Triangle`.
void RegisterClippingBindings(Engine::Lua::LuaEnv& env);

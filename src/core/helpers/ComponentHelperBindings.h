#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the general helpers that reach components and UI objects: the
// JorvaneExtensions members SetWidth, SetHeight, HasRigidbody, HasAnimation and SetSpeed, and
// UiTextFieldExtensions.SetTextInt, as statics of their classes and members of the extended
// types. Registers the engine types they take first when the state lacks them.
void RegisterComponentHelperBindings(Engine::Lua::LuaEnv& env);

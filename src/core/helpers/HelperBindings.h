#pragma once
// Script bindings of the general helpers: conversions and transform coordinates
// (JorvaneExtensions, also as members of Engine.Transform and Engine.Vector3), TimeUtil with
// Engine.DateTime, Security, EncryptionUtils, TextFieldUtils, FuncOrActionOrEventExtension and
// ClassExtention.
namespace Engine::Lua {
class LuaEnv;
}
void RegisterHelperBindings(Engine::Lua::LuaEnv& env);

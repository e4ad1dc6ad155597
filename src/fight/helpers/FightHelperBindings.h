#pragma once
// Script bindings of FightHelper, BodyExtensions (also as members of Quendal.Body,
// Quendal.Fixture and Engine.Transform), ChangeMotionHelper and Accelerator. Registers the
// shared arrays, the physics package and the modifiers first when the state lacks them.
namespace Engine::Lua {
class LuaEnv;
}
void RegisterFightHelperBindings(Engine::Lua::LuaEnv& env);

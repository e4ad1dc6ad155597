#pragma once
// Script bindings of screen fitting, view scale and followers: Vantor.CameraAdapter,
// Vantor.PositionFollower, Vantor.EffectFollower, Vantor.UIFollower, Vantor.CameraRotation,
// Vantor.CameraChangeObject, CameraViewExtensions (also members of
// Engine.Camera2D.CameraCore2D), CameraExtension (also members of Engine.Camera) and
// DynamicResolutionCtrl. Registers the engine's scene types and the 2D camera framework first
// when the state lacks them.
namespace Engine::Lua {
class LuaEnv;
}
void RegisterViewBindings(Engine::Lua::LuaEnv& env);

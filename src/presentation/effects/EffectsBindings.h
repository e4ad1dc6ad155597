#pragma once
// Script bindings of the effects: Vantor.ShaderAnimHelper, ParticleSystemExtension,
// FlashComponent, HurtFlashEffect, MeshObject, Vantor.PostEffectsBase, Vantor.BlastWaveEffect,
// Vantor.FocusMotionBlurEffect and OutlineSystem, with the engine types they use
// (Engine.Material, Engine.ShaderProgram, Engine.MeshRenderer, Engine.ParticleSystem).
// Registers the engine's scene types first when the state lacks them.
namespace Engine::Lua {
class LuaEnv;
}
void RegisterEffectsBindings(Engine::Lua::LuaEnv& env);

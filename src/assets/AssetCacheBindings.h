#pragma once
// Script bindings of the asset cache, the bundle manifest and the start-up check.
namespace Engine::Lua {
class LuaEnv;
}

// Needs the engine's object classes bound first (Engine.Object).
void RegisterAssetCacheBindings(Engine::Lua::LuaEnv& env);

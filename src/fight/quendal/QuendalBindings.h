#pragma once
// The physics package for scripts: every type under the global table `Quendal`.
namespace Engine::Lua {
class LuaEnv;
}

void RegisterQuendalBindings(Engine::Lua::LuaEnv& env);

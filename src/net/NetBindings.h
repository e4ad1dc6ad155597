#pragma once
// The socket library's script API (Pelorin.*).
namespace Engine::Lua {
class LuaEnv;
}

void RegisterNetBindings(Engine::Lua::LuaEnv& env);

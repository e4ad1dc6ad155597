#pragma once
// The platform services' script API (Vantor.Sdk.*).
namespace Engine::Lua {
class LuaEnv;
}

void RegisterServicesBindings(Engine::Lua::LuaEnv& env);

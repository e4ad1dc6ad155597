#pragma once
// Navigation for scripts: Vantor.NavDataManager, Vantor.NavAgentData, Vantor.NavAgentData2
// (and the engine's navigation types they use).
namespace Engine::Lua {
class LuaEnv;
}

void RegisterNavigationBindings(Engine::Lua::LuaEnv& env);

#pragma once
// The physics package's shape helpers and polygon tools for scripts: Quendal.FSHelper,
// Quendal.PositionComparer, Quendal.Vertices, Quendal.Physics2D.Triangulate and their enums.
namespace Engine::Lua {
class LuaEnv;
}

void RegisterQuendalToolsBindings(Engine::Lua::LuaEnv& env);

#include "platform/packages/camera2d/Camera2DBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/CameraCore2D.h"

namespace Engine::Lua {

namespace {
bool HasEngineType(LuaEnv& env, const char* name) {
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    int pushed = 1;
    bool has = false;
    if (lua_getglobal(L, "Engine") == LUA_TTABLE) {
        has = lua_getfield(L, -1, name) == LUA_TTABLE;
        pushed = 2;
    }
    lua_pop(L, pushed);
    return has;
}
}  // namespace

void RegisterCamera2DBindings(LuaEnv& env) {
    if (!HasEngineType(env, "SceneObject")) RegisterEngineSceneBindings(env);
    using C = Camera2D::CameraCore2D;
    Class<C>(env, "Engine.Camera2D.CameraCore2D")
        .Base<Behaviour>()
        .StaticGetter("Instance", &C::Instance)
        .Getter("GameCamera", [](const C& c) { return c.GameCamera(); })
        .Getter("ScreenSizeInWorldCoordinates", [](const C& c) { return c.ScreenSizeInWorldCoordinates(); })
        .Getter("StartScreenSizeInWorldCoordinates", [](const C& c) { return c.StartScreenSizeInWorldCoordinates(); })
        .Method("ResetStartSize", &C::ResetStartSize);
    RegisterComponentType<C>(env);
}

}  // namespace Engine::Lua

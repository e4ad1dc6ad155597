#include "platform/packages/camera2d/Camera2DBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/CameraCore2D.h"

namespace Engine::Lua {

void RegisterCamera2DBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    using C = Camera2D::CameraCore2D;
    Class<C>(env, "Engine.Camera2D.CameraCore2D")
        .Base<Behaviour>()
        .StaticGetter("Instance", &C::Instance)
        .Getter("GameCamera", &C::GameCamera)
        .Getter("ScreenSizeInWorldCoordinates", &C::ScreenSizeInWorldCoordinates)
        .Getter("StartScreenSizeInWorldCoordinates", &C::StartScreenSizeInWorldCoordinates)
        .Method("ResetStartSize", &C::ResetStartSize);
    RegisterComponentType<C>(env);
}

}  // namespace Engine::Lua

#include "platform/lua/EngineBindings.h"

#include "platform/engine/Application.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteAtlasManager.h"
#include "platform/engine/Time.h"
#include "platform/lua/Binder.h"

namespace Engine::Lua {

void RegisterEngineBindings(LuaEnv& env) {
    using P = RuntimePlatform;
    Enum(env, "Engine.RuntimePlatform",
         {{"Android", static_cast<int>(P::Android)},
          {"IPhonePlayer", static_cast<int>(P::IPhonePlayer)},
          {"WindowsPlayer", static_cast<int>(P::WindowsPlayer)},
          {"OSXPlayer", static_cast<int>(P::OSXPlayer)},
          {"WebGLPlayer", static_cast<int>(P::WebGLPlayer)},
          {"WindowsEditor", static_cast<int>(P::WindowsEditor)},
          {"OSXEditor", static_cast<int>(P::OSXEditor)},
          {"LinuxPlayer", static_cast<int>(P::LinuxPlayer)},
          {"LinuxEditor", static_cast<int>(P::LinuxEditor)}});

    Class<Application>(env, "Engine.Application")
        .StaticGetter("platform", &Application::platform)
        .StaticGetter("isEditor", &Application::isEditor)
        .StaticGetter("isMobilePlatform", &Application::isMobilePlatform)
        .StaticGetter("persistentDataPath", &Application::persistentDataPath)
        .StaticGetter("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticGetter("dataPath", &Application::dataPath)
        .StaticGetter("version", &Application::version)
        .StaticGetter("identifier", &Application::identifier)
        .Static("Quit", &Application::Quit);

    Class<Time>(env, "Engine.Time")
        .StaticGetter("deltaTime", &Time::deltaTime)
        .StaticGetter("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticGetter("time", &Time::time)
        .StaticGetter("unscaledTime", &Time::unscaledTime)
        .StaticGetter("fixedTime", &Time::fixedTime)
        .StaticGetter("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticGetter("frameCount", &Time::frameCount)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale);

    Class<Shader>(env, "Engine.Shader")
        .Static("SetGlobalFloat", &Shader::SetGlobalFloat)
        .Static("GetGlobalFloat", &Shader::GetGlobalFloat);

    Class<SpriteAtlas>(env, "Engine.SpriteAtlas").Getter("tag", [](SpriteAtlas* a) { return a->tag(); });
}

}  // namespace Engine::Lua

/*
 * Exposes the splash component to Lua as a class with its base, an enum table and a component type
 * registration. Scripts reach the timing and progress fields directly, while enum-typed members
 * cross as an int or a step name. The engine scene types must be registered first, because the
 * class names Engine::Behaviour as its base.
 */
#include "core/splash/SplashBindings.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "core/splash/SplashScreenScript.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;
using S = SplashScreenScript;

void RegisterSplashBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    Class<S>(env, "SplashScreenScript")
        .Base<Engine::Behaviour>()
        .StaticGetter("Instance", []() { return S::Instance.lock(); })
        .Field("startTime", &S::startTime)
        .Field("fadeInDuration", &S::fadeInDuration)
        .Field("stayDuration", &S::stayDuration)
        .Field("fadeOutDuration", &S::fadeOutDuration)
        .Field("scaleToFill", &S::scaleToFill)
        .Property("sceneFormat", [](const S& s) { return static_cast<int>(s.sceneFormat); },
            [](S& s, int v) {
                // The test runs before the cast, so a value such as 2 throws and leaves the old
                // format in place.
                if (v != 0 && v != 1) throw std::invalid_argument("sceneFormat must be 0 (SceneByIndex) or 1 (SceneByName)");
                s.sceneFormat = static_cast<S::State>(v);
            })
        .Field("sceneName", &S::sceneName)
        .Field("sceneIndex", &S::sceneIndex)
        .Field("state", &S::state)
        .Field("timer", &S::timer)
        .Field("spRend", &S::spRend)
        .Getter("handler", [](const S& s) -> std::optional<std::string> {
            switch (s.handler) {
                case S::Step::FadeIn: return "FadeIn";
                case S::Step::Stay: return "Stay";
                case S::Step::FadeOut: return "FadeOut";
                case S::Step::None: break;
            }
            // None becomes an empty optional, so there is no step name before Start or after the
            // fade-out ends.
            return std::nullopt;
        });
    Enum(env, "SplashScreenScript.State", {{"SceneByIndex", 0}, {"SceneByName", 1}});
    RegisterComponentType<S>(env);
}

/*
 * Binds the engine's basic types to Lua tables named under `Engine`. The value types have a
 * registration function of their own, so a state can take the vectors alone. The full registration
 * requires that one first, then adds the platform enum and the classes made of static members, and
 * finally requires the sprite bindings.
 */
#include "platform/lua/EngineBindings.h"

#include "platform/engine/Application.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/engine/Time.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/EngineSpriteBindings.h"

namespace Engine::Lua {

void RegisterEngineValueTypes(LuaEnv& env) {
    using V2 = Vector2;
    using V3 = Vector3;
    // Omitted coordinates become 0, so Vector2(3) gives (3, 0). Equality compares the floats
    // exactly, without a tolerance, so results of different calculations can differ in the last
    // bit and compare unequal.
    Class<V2>(env, "Engine.Vector2")
        .Constructor([](std::optional<float> x, std::optional<float> y) { return V2(x.value_or(0), y.value_or(0)); })
        .Field("x", &V2::x)
        .Field("y", &V2::y)
        .Meta("__eq", [](const V2& a, const V2& b) { return a.x == b.x && a.y == b.y; });
    Class<V3>(env, "Engine.Vector3")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z) {
            return V3(x.value_or(0), y.value_or(0), z.value_or(0));
        })
        .Field("x", &V3::x)
        .Field("y", &V3::y)
        .Field("z", &V3::z)
        .Meta("__eq", [](const V3& a, const V3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; });
}

void RegisterEngineBindings(LuaEnv& env) {
    // Going through Require rather than a direct call lets several registration functions depend
    // on the vectors.
    Require(env, &RegisterEngineValueTypes);
    using P = PlatformKind;
    // The numbers come from the C++ enum, so renumbering it needs no edit here, but a new
    // enumerator stays unknown to scripts until it gets a row.
    Enum(env, "Engine.PlatformKind",
         {{"Android", static_cast<int>(P::Android)},
          {"IPhone", static_cast<int>(P::IPhone)},
          {"Windows", static_cast<int>(P::Windows)},
          {"MacOS", static_cast<int>(P::MacOS)},
          {"Browser", static_cast<int>(P::Browser)},
          {"WindowsEditor", static_cast<int>(P::WindowsEditor)},
          {"MacEditor", static_cast<int>(P::MacEditor)},
          {"Linux", static_cast<int>(P::Linux)},
          {"LinuxEditor", static_cast<int>(P::LinuxEditor)}});

    Class<Application>(env, "Engine.Application")
        .StaticGetter("platform", &Application::platform)
        .StaticGetter("isEditor", &Application::isEditor)
        .StaticGetter("isMobile", &Application::isMobile)
        .StaticGetter("persistentFolder", &Application::persistentFolder)
        .StaticGetter("packagedFolder", &Application::packagedFolder)
        .StaticGetter("installFolder", &Application::installFolder)
        .StaticGetter("version", &Application::version)
        .StaticGetter("identifier", &Application::identifier)
        .Static("Quit", &Application::Quit);

    // Scripts may write just fixedStep and timeScale; the clocks and the frame count are bound
    // with getters alone.
    Class<Time>(env, "Engine.Time")
        .StaticGetter("deltaTime", &Time::deltaTime)
        .StaticGetter("unscaledFrameTime", &Time::unscaledFrameTime)
        .StaticProperty("fixedStep", &Time::fixedStep, &Time::SetFixedStep)
        .StaticGetter("time", &Time::time)
        .StaticGetter("unscaledTime", &Time::unscaledTime)
        .StaticGetter("fixedStepTime", &Time::fixedStepTime)
        .StaticGetter("realTime", &Time::realTime)
        .StaticGetter("frameCount", &Time::frameCount)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale);

    Class<Shader>(env, "Engine.Shader")
        .Static("SetGlobalFloat", &Shader::SetGlobalFloat)
        .Static("GetGlobalFloat", &Shader::GetGlobalFloat);

    Require(env, &RegisterEngineSpriteBindings);
}

}  // namespace Engine::Lua

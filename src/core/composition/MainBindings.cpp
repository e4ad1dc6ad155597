/*
 * Assembles what scripts can reach in a Lua state. The main state gets the engine types, then the
 * bindings of each area and last the application object itself. The smaller fight set is a
 * separate function because Main also hands it to the fight manager, so that both kinds of state
 * share it. Registration goes through Require, which lets several binding functions ask for the
 * same one without registering it twice.
 */
#include "assets/AssetsBindings.h"
#include "assets/download/DownloadBindings.h"
#include "battlefield/clipping/ClippingBindings.h"
#include "battlefield/navigation/NavigationBindings.h"
#include "core/CoreBindings.h"
#include "core/behaviour/BehaviourBindings.h"
#include "core/helpers/ComponentHelperBindings.h"
#include "core/composition/Main.h"
#include "core/helpers/HelperBindings.h"
#include "core/splash/SplashBindings.h"
#include "fight/FightBindings.h"
#include "fight/helpers/FightHelperBindings.h"
#include "fight/helpers/PhysicsSceneBindings.h"
#include "fight/quendal/tools/QuendalToolsBindings.h"
#include "net/NetBindings.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "presentation/effects/EffectsBindings.h"
#include "presentation/animation/AnimationBindings.h"
#include "presentation/camera/CameraBindings.h"
#include "presentation/motion/MotionBindings.h"
#include "presentation/sound/SoundBindings.h"
#include "presentation/view/ViewBindings.h"
#include "services/ServicesBindings.h"

using namespace Engine::Lua;

namespace {
void RegisterMain(LuaEnv& env) {
    // Main's luaEnv field hands scripts an object of this type, so its class is bound as well.
    // Only running text, collecting and reading memory are offered.
    Class<LuaEnv>(env, "Engine.LuaEnv")
        .Method("DoString",
                [](LuaEnv& e, const std::string& text, std::optional<std::string> chunk) {
                    // The chunk name is optional for scripts; left out, it becomes "chunk", the
                    // same name that RunLua passes.
                    return e.DoString(text, chunk.value_or("chunk"));
                })
        .Method("FullGc", &LuaEnv::FullGc)
        .Method("Tick", &LuaEnv::Tick)
        .Getter("Memory", &LuaEnv::MemoryKB);

    // The hook fields are writable, and Main reads them at every call, so a script that assigns
    // _luaUpdate changes what the next frame runs. Writing MainName does not have such an effect:
    // Start has already read it by the time the main module runs.
    Class<Main>(env, "Main")
        .StaticGetter("Instance", &Main::Instance)
        .Field("_reloadLuaAllModule", &Main::_reloadLuaAllModule)
        .Field("_luaUpdate", &Main::_luaUpdate)
        .Field("_luaFixedUpdate", &Main::_luaFixedUpdate)
        .Field("_luaLateUpdate", &Main::_luaLateUpdate)
        .Field("_luaTraceDebug", &Main::_luaTraceDebug)
        .Field("_quit", &Main::_quit)
        .Field("_onApplicationPause", &Main::_onApplicationPause)
        .Field("_onApplicationFocus", &Main::_onApplicationFocus)
        .Field("isEditor", &Main::isEditor)
        .Field("MainName", &Main::MainName)
        // Read-only: the main state is never closed, least of all by a script running in it.
        .ReadOnlyField("luaEnv", &Main::luaEnv)
        .StaticField("ExportData", &Main::ExportData)
        .Method("GC", &Main::GC)
        .Method("TriggerCleanup", &Main::TriggerCleanup)
        .Method("RunLua", &Main::RunLua)
        .Method("GetLuaMemory", &Main::GetLuaMemory)
        .Method("ReloadAllModule", &Main::ReloadAllModule)
        .Method("LuaTraceback", &Main::LuaTraceback)
        .Static("OnAtlasRequested",
                [](const std::string& tag, std::function<void(std::shared_ptr<Engine::SpriteAtlas>)> answer) {
                    // The binding takes a std::function, so a script can pass a plain Lua
                    // function; it is converted to the engine's answer type here.
                    Main::OnAtlasRequested(tag, answer);
                });
}
}  // namespace

void RegisterMainBindings(LuaEnv& env) {
    // Engine types come first because the later bindings refer to them, in parameters or by adding
    // members.
    Require(env, &RegisterEngineBindings);
    Require(env, &RegisterCoreBindings);
    Require(env, &RegisterHelperBindings);
    Require(env, &RegisterAssetsBindings);
    Require(env, &RegisterDownloadBindings);
    Require(env, &RegisterNetBindings);
    Require(env, &RegisterServicesBindings);
    Require(env, &RegisterFightBindings);
    // The main state takes the fight set too, so scripts that use it can run in either state.
    Require(env, &RegisterFightStateBindings);
    Require(env, &RegisterSplashBindings);
    Require(env, &RegisterPhysicsSceneBindings);
    Require(env, &RegisterNavigationBindings);
    Require(env, &RegisterViewBindings);
    Require(env, &RegisterComponentHelperBindings);
    Require(env, &RegisterBehaviourBindings);
    Require(env, &RegisterEffectsBindings);
    Require(env, &RegisterAnimationBindings);
    Require(env, &RegisterCameraBindings);
    Require(env, &RegisterMotionBindings);
    Require(env, &RegisterSoundBindings);
    // Called directly, without Require of its own: CreateLuaState already requires the enclosing
    // function, which limits this to once per state.
    RegisterMain(env);
}

// Keep this set free of anything that needs the application object, since it also goes into fight
// states, where RegisterMain is not called from here.
void RegisterFightStateBindings(LuaEnv& env) {
    Require(env, &RegisterClippingBindings);
    Require(env, &RegisterQuendalToolsBindings);
    Require(env, &RegisterFightHelperBindings);
}

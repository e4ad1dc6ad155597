/*
 * Gives scripts a read-only view of the sound middleware: two component classes whose fields have
 * no setters, and static queries on the send record, the playing instances and the loaded banks.
 * Nothing bound here sends, stops or loads anything.
 */
#include "platform/packages/sound/SoundSystemBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/sound/SoundEngine.h"

namespace Engine::Lua {

void RegisterSoundSystemBindings(LuaEnv& env) {
    // The classes below name Behaviour as their base, so the scene types must be registered first.
    Require(env, &RegisterEngineSceneBindings);
    using namespace Engine::Sound;
    Class<SoundListener>(env, "Engine.SoundListener")
        .Base<Behaviour>()
        .ReadOnlyField("listenerId", &SoundListener::listenerId)
        .ReadOnlyField("isDefault", &SoundListener::isDefault);
    RegisterComponentType<SoundListener>(env, false);
    Class<SoundEmitter>(env, "Engine.SoundEmitter")
        .Base<Behaviour>()
        .ReadOnlyField("environmentAware", &SoundEmitter::environmentAware)
        .Getter("position", &SoundEmitter::position);
    RegisterComponentType<SoundEmitter>(env, false);
    // sendCount includes failed sends, because the record keeps those too.
    Class<SoundSystem>(env, "Engine.SoundSystem")
        .Static("Timeline", &SoundSystem::Timeline)
        .Static("IsPlaying", &SoundSystem::IsPlaying)
        .Static("LoadedBanks", &SoundSystem::loadedBanks)
        .StaticGetter("sendCount", [] { return static_cast<int>(SoundSystem::sends().size()); });
}

}  // namespace Engine::Lua

/*
 * Exposes the sound manager, its following emitter and the silent event stub to Lua under their
 * Vantor names. The single function runs top down: the middleware's types first, then each class
 * with its members. Small lambdas stand in where a plain member pointer does not fit, for example
 * to give a script optional trailing arguments or a shared pointer in place of a raw one.
 */
#include "presentation/sound/SoundBindings.h"

#include <optional>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/sound/SoundSystemBindings.h"
#include "presentation/sound/SoundMgr.h"

using namespace Engine;
using namespace Engine::Lua;

void RegisterSoundBindings(LuaEnv& env) {
    // SoundMoveObj names Sound::SoundEmitter as its base below, so the middleware's types must be
    // registered before it.
    Require(env, &RegisterSoundSystemBindings);
    using Vantor::SoundMgr;
    using Vantor::SoundMoveObj;
    using Cb = std::optional<SoundMgr::Callback>;
    using Cookie = std::optional<std::any>;

    Class<SoundMoveObj>(env, "Vantor.SoundMoveObj")
        .Base<Sound::SoundEmitter>()
        .Property("Follower", &SoundMoveObj::Follower,
                  [](SoundMoveObj* m, std::shared_ptr<Transform> t) { m->SetFollower(t); })
        .Method("Follow", &SoundMoveObj::Follow)
        .Method("Startup", [](SoundMoveObj* m) {
            // Startup returns a raw pointer to the object itself. The lambda drops it and hands
            // Lua a shared pointer from the object's own count, so the script shares ownership.
            m->Startup();
            return std::static_pointer_cast<SoundMoveObj>(m->shared_from_this());
        })
        .Method("OnReturn", &SoundMoveObj::OnReturn);
    RegisterComponentType<SoundMoveObj>(env);

    Class<SoundMgr>(env, "Vantor.SoundMgr")
        .Base<Behaviour>()
        .StaticProperty("inst", &SoundMgr::inst, [](std::shared_ptr<SoundMgr> m) { SoundMgr::SetInst(m); })
        .Static("GetAudioRelativePath", &SoundMgr::GetAudioRelativePath)
        .Static("SetAudioAddPath", &SoundMgr::SetAudioAddPath)
        .Field("InitializationSettings", &SoundMgr::InitializationSettings)
        .Field("initialized", &SoundMgr::initialized)
        .Field("listenerBGM", &SoundMgr::listenerBGM)
        .Field("listenerSE", &SoundMgr::listenerSE)
        .Field("SeSoundMoveObj", &SoundMgr::SeSoundMoveObj)
        .Property("SoundVolumeBGM", &SoundMgr::SoundVolumeBGM, &SoundMgr::SetSoundVolumeBGM)
        .Property("SoundVolumeSE", &SoundMgr::SoundVolumeSE, &SoundMgr::SetSoundVolumeSE)
        .Method("PlayBGMSound",
                [](SoundMgr* m, uint32_t id, Cb cb, Cookie cookie) {
                    // A script may pass just the id: the missing callback becomes an empty
                    // function, for which the manager's Guard builds no handler, and the missing
                    // cookie becomes an empty any.
                    return m->PlayBGMSound(id, cb.value_or(nullptr), cookie.value_or(std::any{}));
                })
        .Method("PlaySESound",
                [](SoundMgr* m, uint32_t id, Cb cb, Cookie cookie) {
                    return m->PlaySESound(id, cb.value_or(nullptr), cookie.value_or(std::any{}));
                })
        .Method("PostEvent",
                [](SoundMgr* m, uint32_t id, std::shared_ptr<SceneObject> obj, Cb cb, Cookie cookie) {
                    return m->PostEvent(id, obj, cb.value_or(nullptr), cookie.value_or(std::any{}));
                })
        .Method("PlaySESoundFollow", &SoundMgr::PlaySESoundFollow)
        .Method("StopPlayingID", &SoundMgr::StopPlayingID)
        .Method("StopBMGSound", &SoundMgr::StopBMGSound)
        .Method("StopSESound", &SoundMgr::StopSESound)
        .Method("StopAll", &SoundMgr::StopAll)
        .Method("ClearBanks", &SoundMgr::ClearBanks);
    RegisterComponentType<SoundMgr>(env);

    Class<Vantor::SoundEventStub>(env, "Vantor.SoundEventStub").Static("PostEvent", &Vantor::SoundEventStub::PostEvent);
}

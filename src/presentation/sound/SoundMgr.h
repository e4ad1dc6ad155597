#pragma once
// Music and sound effects for the scripts, by 32-bit event id, over the sound middleware: the
// bank that holds an event (from "SoundbanksInfo.xml") is loaded on the event's first use, and
// the event is posted on the music or effect listener object, on a given object, or on a pooled
// emitter that follows a moving object. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/ObjectPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/sound/SoundEngine.h"

namespace Vantor {

// The emitter of a pooled follow sound (and of the effect listener): keeps itself on its
// follower every fixed step. A follower that is destroyed is no longer followed.
class SoundMoveObj final : public Engine::Sound::SoundEmitter {
public:
    std::shared_ptr<Engine::Transform> Follower() const;
    // Stores the follower, moves onto it at once and tells the middleware the new position.
    void SetFollower(const std::shared_ptr<Engine::Transform>& follower);
    void Follow();
    void FixedUpdate() override { Follow(); }
    SoundMoveObj* Startup();
    void OnReturn() { _follower.reset(); }

    std::weak_ptr<Engine::Transform> _follower;
    std::shared_ptr<Engine::Transform> _transform;
};

class SoundMgr final : public Engine::Behaviour {
public:
    // A script's end-of-event callback: (cookie, callback type, playing id).
    using Callback = std::function<void(std::any cookie, int type, uint32_t playingId)>;
    using EmitterPool = Quendal::Physics2D::Common::ObjectPool<SoundMoveObj>;
    static constexpr int kPoolMax = 1024;
    static constexpr uint32_t kEndOfEvent = 1;
    // A description file larger than this is refused.
    static constexpr size_t kMaxDescriptionBytes = 16u << 20;

    // The most recently created manager that is still alive (null: none).
    static std::shared_ptr<SoundMgr> inst();
    static void SetInst(const std::shared_ptr<SoundMgr>& m);

    std::any InitializationSettings;  // kept for the scripts; unused here
    std::map<uint32_t, std::string> _bankInfoDict;
    std::vector<std::string> _loadBankList;
    std::unique_ptr<EmitterPool> _pool;
    std::shared_ptr<Engine::SceneObject> soundRoot;
    std::shared_ptr<Engine::Transform> soundRootTransform;
    std::shared_ptr<Engine::SceneObject> listenerBGM, listenerSE;
    std::shared_ptr<SoundMoveObj> SeSoundMoveObj;
    std::shared_ptr<Engine::Sound::SoundListener> _seListener;
    float _soundVolumeBGM = 0, _soundVolumeSE = 0;
    bool initialized = false;
    uint32_t bgmPlayingID = 0, sePlayingID = 0;

    void Awake() override;
    void OnDestroy() override;

    // AppConfig.audioPath + "/" + "Mac" (macOS editor), "iOS", "Android", or "Windows" for
    // every other platform, Linux included.
    static std::string GetAudioRelativePath();
    // The middleware's root path = the relative path; added root = persistent folder + "/" + it.
    static void SetAudioAddPath();

    uint32_t PlayBGMSound(uint32_t soundID, Callback callback = {}, std::any cookie = {});
    uint32_t PlaySESound(uint32_t soundID, Callback callback = {}, std::any cookie = {});
    uint32_t PostEvent(uint32_t eventID, const std::shared_ptr<Engine::SceneObject>& sceneObject,
                       Callback callback = {}, std::any cookie = {});
    uint32_t PlaySESoundFollow(uint32_t soundID, const std::shared_ptr<Engine::Transform>& target);
    void StopPlayingID(uint32_t id, int fade);
    void StopBMGSound();
    void StopSESound();
    void StopAll();
    void ClearBanks();

    float SoundVolumeBGM() const { return _soundVolumeBGM; }
    void SetSoundVolumeBGM(float v);
    float SoundVolumeSE() const { return _soundVolumeSE; }
    void SetSoundVolumeSE(float v);

    // Not script-visible.
    void Init();
    void InitComponent();
    // Reads the description file into _bankInfoDict; runtime_error on a missing or malformed
    // file, an event id that is no unsigned 32-bit decimal, or an id listed twice.
    void LoadXml();
    // The same from the file's bytes.
    void ReadDescription(const std::string& bytes);
    // Loads the event's bank once; false for id 0, an unknown id, or a bank that did not load
    // (which is then tried again at its next use).
    bool LoadSound(uint32_t soundID);

private:
    static Engine::Routine InitAfterDelay(SoundMgr& self);
    // The middleware's end handler for a post of this manager: nothing reaches the callback
    // once the manager or the posted-on object is gone.
    Engine::Sound::EndHandler Guard(Callback callback, const std::shared_ptr<Engine::SceneObject>& on);
    void OnFollowEnd(const std::shared_ptr<SoundMoveObj>& emitter);
    std::shared_ptr<SoundMoveObj> NewEmitter();
};

// Scripts call it where a sound would be posted and nothing should sound.
class SoundEventStub {
public:
    static uint32_t PostEvent(uint32_t eventId, const std::shared_ptr<Engine::SceneObject>& sceneObject) {
        (void)eventId;
        (void)sceneObject;
        return 0;
    }
};

}  // namespace Vantor

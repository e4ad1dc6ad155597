#pragma once
// The event-based sound middleware, headless: nothing is heard, everything is recorded.
//
// Events are sent by id or by name on a scene object (its emitter) and get increasing playing
// ids; an event is known once a bank that lists it is loaded. A bank "<name>.bnk" is looked up in
// the added root paths, the last added first, then in the root path (relative paths lie under
// the packaged folder). A bank file is JSON of ours:
//   {"events": [{"id": 1001, "name": "Play_Shot", "length": 0.5}, ...]}
// where "length" is the event's play time in seconds (0 or absent: it plays until stopped).
// Time is the engine's unscaled time; ends are found once per frame in the render moment,
// and end handlers run there, on the main thread. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/SceneObject.h"

namespace Engine::Sound {

using PlayingId = uint32_t;

// Bits of a send's notification mask.
enum NotifyMask : uint32_t { NotifyEnd = 1 };

struct EventEnd {
    uint32_t eventId = 0;
    PlayingId playingId = 0;
    uint32_t notify = NotifyEnd;  // which notification this is
    std::any cookie;
};
using EndHandler = std::function<void(const EventEnd&)>;

class SoundListener;

// The object's voice in the middleware. Without hearers added it is heard by the default
// listeners (not mixed: its volume is 1).
class SoundEmitter : public Behaviour {
public:
    bool environmentAware = true;
    void AddHearer(const std::shared_ptr<SoundListener>& listener);
    // The listeners added that are alive.
    std::vector<std::shared_ptr<SoundListener>> hearers() const;
    bool hasHearersAdded() const { return !_hearers.empty(); }
    Vector3 position() const { return _position; }
    int positionUpdates() const { return _positionUpdates; }

private:
    friend class SoundSystem;
    std::vector<std::weak_ptr<SoundListener>> _hearers;
    Vector3 _position;
    int _positionUpdates = 0;
};

class SoundListener : public Behaviour {
public:
    int listenerId = 0;
    bool isDefault = true;
    // Makes the emitter on its own object hear it (the emitter is found when it first matters).
    bool listensToOwnEmitter = false;
    void Awake() override;
};

struct SendRecord {
    float time = 0;            // unscaled seconds
    uint32_t eventId = 0;
    std::string eventName;     // "" when no loaded bank names it
    std::string objectName;    // "" for none
    PlayingId playingId = 0;   // 0: the send failed
    uint32_t notify = 0;
    float volume = 1;          // the emitter's bus volume towards its first hearer at the send
};

struct StopRecord {
    float time = 0;
    PlayingId playingId = 0;  // 0: every event on objectName
    std::string objectName;
    int fadeMs = 0;
};

class SoundSystem {
public:
    // ---- paths and banks
    static void SetRootPath(std::string path);
    static void AddRootPath(std::string path);
    static const std::string& rootPath();
    static const std::vector<std::string>& addedRootPaths();
    // Loads "<name>.bnk" once; false (logged as a warning) when missing, unreadable, malformed,
    // larger than kMaxBankBytes or listing more than kMaxBankEvents events.
    static bool LoadBankByName(const std::string& name);
    static void ResetBankSet();     // forgets the root paths' lookups and every bank
    static void UnloadEveryBank();  // every bank; events playing go on
    static std::vector<std::string> loadedBanks();
    static const std::vector<std::string>& bankLoadAttempts();  // every load asked for, in order
    static constexpr size_t kMaxBankBytes = 1 << 20;
    static constexpr size_t kMaxBankEvents = 65536;

    // ---- events
    // 0 when the event is in no loaded bank, the object is missing or destroyed, or a failure
    // was asked for (FailSends); the record is kept either way.
    static PlayingId Send(uint32_t eventId, const std::shared_ptr<SceneObject>& object, uint32_t notify = 0,
                          EndHandler onEnd = {}, std::any cookie = {});
    static PlayingId SendByName(const std::string& eventName, const std::shared_ptr<SceneObject>& object,
                                uint32_t notify = 0, EndHandler onEnd = {}, std::any cookie = {});
    // Ends the instance after fadeMs milliseconds (at once for 0 or less).
    static void Stop(PlayingId id, int fadeMs);
    static void StopOn(const std::shared_ptr<SceneObject>& object);
    static bool IsPlaying(PlayingId id);
    static std::vector<PlayingId> PlayingOn(const SceneObject& object);

    // ---- mixing and placement
    static void SetBusVolume(const std::shared_ptr<SceneObject>& emitter, const std::shared_ptr<SceneObject>& listener,
                             float volume);
    // 1 unless set.
    static float BusVolume(const SceneObject& emitter, const SceneObject& listener);
    // The instance's volume now: its emitter towards its first hearer (1 without hearers added,
    // 0 when they are gone).
    static float PlayingVolume(PlayingId id);
    static void SetPosition(const std::shared_ptr<SceneObject>& object, Vector3 position);

    // ---- record
    static const std::vector<SendRecord>& sends();
    static const std::vector<StopRecord>& stops();
    // One line per send: "  12.345 s  Play_Shot (1001) on ListenerSE  #7".
    static std::string Timeline();
    static void ClearRecord();

    // ---- test controls
    static void FailSends(bool fail);
    static void FailBank(const std::string& name);  // its loads fail from now on
    // Runs the end handler of the instance now (false when it is not playing).
    static bool FinishNow(PlayingId id);
    // Finds the instances whose time is up and runs their end handlers (the render moment
    // calls it each frame).
    static void Advance();
    static void ResetForTests();
};

}  // namespace Engine::Sound

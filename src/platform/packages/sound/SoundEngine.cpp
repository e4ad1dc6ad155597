/*
 * Models a sound engine's bookkeeping without playing audio: banks are JSON event lists, and a
 * sent event becomes an Instance that lasts until its time is up, its object is gone or it is
 * finished early. One State holds the banks, running instances, bus volumes and the record of
 * sends and stops. A bank must be loaded before its events can be sent. The first successful Send
 * hooks Advance into the render loop; Advance takes out ended instances and passes them to
 * Deliver, which calls their end handlers. Times come from Time::unscaledTime.
 */
#include "platform/packages/sound/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"

namespace Engine::Sound {
namespace {

struct EventInfo {
    uint32_t id = 0;
    std::string name;
    float length = 0;
};

struct Instance {
    PlayingId id = 0;
    uint32_t eventId = 0;
    std::weak_ptr<SceneObject> object;
    // Infinity means no end of its own: such a sound runs until it is stopped, finished or loses
    // its object.
    float endTime = std::numeric_limits<float>::infinity();
    uint32_t notify = 0;
    EndHandler onEnd;
    std::any cookie;
};

struct State {
    std::string rootPath;
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::vector<EventInfo>>> banks;  // in load order
    std::vector<std::string> attempts;
    std::set<std::string> failingBanks;
    std::vector<Instance> playing;
    std::map<std::pair<int, int>, float> busVolumes;  // (emitter, listener) object ids
    std::vector<SendRecord> sends;
    std::vector<StopRecord> stops;
    PlayingId nextId = 1;
    bool failSends = false;
    int hook = -1;
};

State& S() {
    static State s;
    return s;
}

// Banks are searched in load order, so the first bank wins when two share an id. The pointer leads
// into a bank's list and must not be kept once the banks are cleared.
const EventInfo* FindEvent(uint32_t id) {
    for (auto& b : S().banks)
        for (auto& e : b.second)
            if (e.id == id) return &e;
    return nullptr;
}

const EventInfo* FindEvent(const std::string& name) {
    for (auto& b : S().banks)
        for (auto& e : b.second)
            if (e.name == name) return &e;
    return nullptr;
}

float Now() { return Time::unscaledTime(); }

float VolumeOf(const Instance& i) {
    auto obj = i.object.lock();
    if (!obj || !obj->IsAlive()) return 0;
    auto emitter = obj->FindComponent<SoundEmitter>();
    if (!emitter || !emitter->hasHearersAdded()) return 1;  // the default listeners: not mixed here
    auto hearers = emitter->hearers();
    if (hearers.empty()) return 0;  // its listeners are gone
    // Only the first living hearer counts: with bus volumes 0.25 for the first and 0.8 for the
    // second, the result is 0.25.
    return SoundSystem::BusVolume(*obj, *hearers.front()->sceneObject());
}

void EnsureHook() {
    if (S().hook < 0) S().hook = Loop::AddHook(LoopHook::Render, [] { SoundSystem::Advance(); });
}

std::string ObjectName(const std::shared_ptr<SceneObject>& o) { return o && o->IsAlive() ? o->name() : ""; }

std::string BankFolder(const std::string& root) {
    if (root.empty() || std::filesystem::path(root).is_absolute()) return root;
    return Application::packagedFolder() + "/" + root;
}

// The bank's events, or a reason it cannot be loaded.
bool ReadBank(const std::string& path, std::vector<EventInfo>& out, std::string& why) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "cannot be read";
        return false;
    }
    if (size > SoundSystem::kMaxBankBytes) {
        why = "is larger than " + std::to_string(SoundSystem::kMaxBankBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        why = "is not a bank (no \"events\" list)";
        return false;
    }
    const auto& events = doc["events"];
    if (events.size() > SoundSystem::kMaxBankEvents) {
        why = "lists more than " + std::to_string(SoundSystem::kMaxBankEvents) + " events";
        return false;
    }
    for (const auto& e : events) {
        // The id is compared as 64 bits before it is narrowed; otherwise 4294967297 would quietly
        // become 1. Negative and fractional ids fail is_number_unsigned.
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_unsigned() ||
            e["id"].get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
            why = "has an event without an unsigned 32-bit \"id\"";
            return false;
        }
        EventInfo info;
        info.id = static_cast<uint32_t>(e["id"].get<uint64_t>());
        if (e.contains("name") && e["name"].is_string()) info.name = e["name"].get<std::string>();
        // Without a length the event keeps 0, which Send treats as having no end time.
        if (e.contains("length")) {
            if (!e["length"].is_number() || !std::isfinite(e["length"].get<double>()) || e["length"].get<double>() < 0) {
                why = "has an event whose \"length\" is not a number of seconds";
                return false;
            }
            info.length = e["length"].get<float>();
        }
        // Earlier events are already in out if a later one fails, so the caller must drop the list
        // on false.
        out.push_back(std::move(info));
    }
    return true;
}

const ResetRegistry::Join kResetJoin("SoundSystem", ResetRegistry::Stage::System, &SoundSystem::ResetForTests);

}  // namespace

void SoundEmitter::AddHearer(const std::shared_ptr<SoundListener>& listener) {
    if (!listener) return;
    for (auto& w : _hearers)
        if (w.lock() == listener) return;
    _hearers.push_back(listener);
}

std::vector<std::shared_ptr<SoundListener>> SoundEmitter::hearers() const {
    std::vector<std::shared_ptr<SoundListener>> out;
    for (auto& w : _hearers)
        if (auto l = w.lock(); l && l->IsAlive()) out.push_back(std::move(l));
    return out;
}

// The emitter is looked up once, here, so it must already be on the object when the listener
// awakes.
void SoundListener::Awake() {
    if (!listensToOwnEmitter) return;
    if (auto e = sceneObject()->FindComponent<SoundEmitter>())
        e->AddHearer(std::static_pointer_cast<SoundListener>(shared_from_this()));
}

void SoundSystem::SetRootPath(std::string path) { S().rootPath = std::move(path); }
void SoundSystem::AddRootPath(std::string path) {
    auto& a = S().added;
    if (std::find(a.begin(), a.end(), path) == a.end()) a.push_back(std::move(path));
}
const std::string& SoundSystem::rootPath() { return S().rootPath; }
const std::vector<std::string>& SoundSystem::addedRootPaths() { return S().added; }

bool SoundSystem::LoadBankByName(const std::string& name) {
    auto& s = S();
    s.attempts.push_back(name);
    for (auto& b : s.banks)
        if (b.first == name) return true;
    // The name is pasted into a path, so separators and dot names, which could lead out of the
    // root folders, are refused.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        PlatformLog::Warning("sound: bank name \"" + name + "\" is not a plain file name");
        return false;
    }
    if (s.failingBanks.count(name)) {
        PlatformLog::Warning("sound: bank " + name + " failed to load");
        return false;
    }
    // The path added last is tried first and the main root last: with A then B added to root R,
    // the order is B, A, R.
    std::vector<std::string> roots(s.added.rbegin(), s.added.rend());
    roots.push_back(s.rootPath);
    for (const auto& root : roots) {
        std::string path = BankFolder(root);
        path += (path.empty() ? "" : "/") + name + ".bnk";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::vector<EventInfo> events;
        std::string why;
        // The first file found decides: if it cannot be read as a bank, later roots are not tried.
        if (!ReadBank(path, events, why)) {
            PlatformLog::Warning("sound: bank " + path + " " + why);
            return false;
        }
        s.banks.emplace_back(name, std::move(events));
        return true;
    }
    PlatformLog::Warning("sound: bank " + name + ".bnk is in none of the root paths");
    return false;
}

// Running sounds go on after this, since an Instance keeps its own event id and end time rather
// than a pointer to the event.
void SoundSystem::ResetBankSet() { S().banks.clear(); }
void SoundSystem::UnloadEveryBank() { S().banks.clear(); }

std::vector<std::string> SoundSystem::loadedBanks() {
    std::vector<std::string> out;
    for (auto& b : S().banks) out.push_back(b.first);
    return out;
}
const std::vector<std::string>& SoundSystem::bankLoadAttempts() { return S().attempts; }

PlayingId SoundSystem::Send(uint32_t eventId, const std::shared_ptr<SceneObject>& object, uint32_t notify,
                            EndHandler onEnd, std::any cookie) {
    auto& s = S();
    const EventInfo* info = FindEvent(eventId);
    SendRecord r;
    r.time = Now();
    r.eventId = eventId;
    r.eventName = info ? info->name : "";
    r.objectName = ObjectName(object);
    r.notify = notify;
    // A send that fails any of these is still recorded, with no playing id, and its end handler is
    // dropped without being called.
    bool ok = info && object && object->IsAlive() && !s.failSends;
    if (ok) {
        EnsureHook();
        Instance inst;
        inst.id = s.nextId++;
        // A counter that wraps round to 0 moves on to 1, because 0 means a failed send.
        if (s.nextId == 0) s.nextId = 1;
        inst.eventId = eventId;
        inst.object = object;
        if (info->length > 0) inst.endTime = r.time + info->length;
        inst.notify = notify;
        inst.onEnd = std::move(onEnd);
        inst.cookie = std::move(cookie);
        r.playingId = inst.id;
        s.playing.push_back(std::move(inst));
        // Read from the stored instance because inst has been moved from. It is the volume at the
        // moment of sending; PlayingVolume gives the current one.
        r.volume = VolumeOf(s.playing.back());
    }
    s.sends.push_back(r);
    return r.playingId;
}

PlayingId SoundSystem::SendByName(const std::string& eventName, const std::shared_ptr<SceneObject>& object,
                                  uint32_t notify, EndHandler onEnd, std::any cookie) {
    // A known name goes on to Send, which makes the record; only an unknown one is recorded below,
    // so each call leaves one entry.
    if (const EventInfo* info = FindEvent(eventName))
        return Send(info->id, object, notify, std::move(onEnd), std::move(cookie));
    SendRecord r;
    r.time = Now();
    r.eventName = eventName;
    r.objectName = ObjectName(object);
    r.notify = notify;
    S().sends.push_back(r);
    return 0;
}

void SoundSystem::Stop(PlayingId id, int fadeMs) {
    auto& s = S();
    float now = Now();
    std::string objectName;
    for (auto& i : s.playing)
        if (i.id == id) {
            // Taking the minimum keeps a fade from lengthening a sound. At 10 s with a 500 ms
            // fade, one due at 10.2 s still ends then, and one without an end gets 10.5 s. A
            // negative fade counts as 0.
            i.endTime = std::min(i.endTime, now + static_cast<float>(std::max(fadeMs, 0)) / 1000.0f);
            objectName = ObjectName(i.object.lock());
        }
    s.stops.push_back({now, id, objectName, fadeMs});
    // Ends the sound before returning, so its end handler runs inside this call; with a fade, a
    // later Advance does it.
    if (fadeMs <= 0) Advance();
}

void SoundSystem::StopOn(const std::shared_ptr<SceneObject>& object) {
    auto& s = S();
    float now = Now();
    // The test for null matters: a vanished object also locks to null and would otherwise match a
    // null argument.
    for (auto& i : s.playing)
        if (object && i.object.lock() == object) i.endTime = now;
    s.stops.push_back({now, 0, ObjectName(object), 0});
    Advance();
}

bool SoundSystem::IsPlaying(PlayingId id) {
    // True until Advance or FinishNow removes the instance, even if its end time has already
    // passed.
    for (auto& i : S().playing)
        if (i.id == id) return true;
    return false;
}

std::vector<PlayingId> SoundSystem::PlayingOn(const SceneObject& object) {
    std::vector<PlayingId> out;
    for (auto& i : S().playing)
        if (i.object.lock().get() == &object) out.push_back(i.id);
    return out;
}

void SoundSystem::SetBusVolume(const std::shared_ptr<SceneObject>& emitter, const std::shared_ptr<SceneObject>& listener,
                               float volume) {
    if (!emitter || !listener) return;
    S().busVolumes[{emitter->GetObjectId(), listener->GetObjectId()}] = volume;
}

float SoundSystem::BusVolume(const SceneObject& emitter, const SceneObject& listener) {
    auto it = S().busVolumes.find({emitter.GetObjectId(), listener.GetObjectId()});
    return it == S().busVolumes.end() ? 1.0f : it->second;
}


float SoundSystem::PlayingVolume(PlayingId id) {
    for (auto& i : S().playing)
        if (i.id == id) return VolumeOf(i);
    return 0;
}

void SoundSystem::SetPosition(const std::shared_ptr<SceneObject>& object, Vector3 position) {
    if (!object || !object->IsAlive()) return;
    if (auto e = object->FindComponent<SoundEmitter>()) {
        e->_position = position;
        ++e->_positionUpdates;
    }
}

const std::vector<SendRecord>& SoundSystem::sends() { return S().sends; }
const std::vector<StopRecord>& SoundSystem::stops() { return S().stops; }

std::string SoundSystem::Timeline() {
    std::string out;
    char line[64];
    for (const auto& r : S().sends) {
        // Only the time goes through the fixed buffer; names are appended to the string, so long
        // ones are not cut. A line reads "   1.250 s  Step (7) on Hero  #3".
        std::snprintf(line, sizeof line, "%8.3f s  ", static_cast<double>(r.time));
        out += line;
        out += r.eventName.empty() ? std::to_string(r.eventId) : r.eventName + " (" + std::to_string(r.eventId) + ")";
        out += " on " + (r.objectName.empty() ? std::string("nothing") : r.objectName);
        out += r.playingId ? "  #" + std::to_string(r.playingId) : std::string("  failed");
        out += "\n";
    }
    return out;
}

void SoundSystem::ClearRecord() {
    S().sends.clear();
    S().stops.clear();
}

void SoundSystem::FailSends(bool fail) { S().failSends = fail; }
void SoundSystem::FailBank(const std::string& name) { S().failingBanks.insert(name); }

namespace {
void Deliver(std::vector<Instance>& ended) {
    for (auto& i : ended) {
        if (!i.onEnd || !(i.notify & NotifyEnd)) continue;
        // A handler that throws a std::exception is logged, so the remaining handlers still run.
        try {
            i.onEnd(EventEnd{i.eventId, i.id, NotifyEnd, i.cookie});
        } catch (const std::exception& e) {
            PlatformLog::Exception(e.what());
        }
    }
}
}  // namespace

bool SoundSystem::FinishNow(PlayingId id) {
    auto& p = S().playing;
    auto it = std::find_if(p.begin(), p.end(), [id](const Instance& i) { return i.id == id; });
    if (it == p.end()) return false;
    std::vector<Instance> ended;
    // Taken out of the playing list before the handler runs, since a handler may send or stop
    // sounds and so change that list.
    ended.push_back(std::move(*it));
    p.erase(it);
    Deliver(ended);
    return true;
}

void SoundSystem::Advance() {
    auto& p = S().playing;
    float now = Now();
    auto over = [now](const Instance& i) {
        auto obj = i.object.lock();
        // The comparison includes equality because Stop without a fade and StopOn set the end time
        // to now and expect the sound to end at once.
        return i.endTime <= now || !obj || !obj->IsAlive();
    };
    // Stable, so both the sounds that go on and the end handlers keep the order of sending.
    auto first = std::stable_partition(p.begin(), p.end(), [&over](const Instance& i) { return !over(i); });
    if (first == p.end()) return;
    std::vector<Instance> ended(std::make_move_iterator(first), std::make_move_iterator(p.end()));
    // Erased before Deliver, so a handler that calls back into Advance cannot end the same sound
    // twice.
    p.erase(first, p.end());
    Deliver(ended);
}

// Drops running sounds without calling their end handlers.
void SoundSystem::ResetForTests() {
    S() = State{};  // the loop's own reset drops the hook
}

}  // namespace Engine::Sound

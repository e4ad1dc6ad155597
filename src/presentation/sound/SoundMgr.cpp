/*
 * Turns an event id into a playing sound: finds the bank that lists the event, loads it if needed
 * and sends the event to the middleware on a scene object. Awake publishes the instance and builds
 * the emitter pool, but the listeners and the event-to-bank map appear only after a short delay;
 * until then the music and effect calls warn and return 0. Follow sounds borrow a pooled emitter,
 * which the end-of-event handler gives back. Those handlers hold the manager weakly, so an end
 * event that arrives after its destruction does nothing.
 */
#include "presentation/sound/SoundMgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <pugixml.hpp>
#include <stdexcept>

#include "assets/AssetManager.h"
#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"

using namespace Engine;
using Engine::Sound::SoundSystem;

namespace Vantor {
namespace {

// The slot is weak, so publishing a manager does not keep it alive. As a function-local static it
// is built on first use, whatever the order of static initialization.
std::weak_ptr<SoundMgr>& InstSlot() {
    static std::weak_ptr<SoundMgr> slot;
    return slot;
}

void ResetInst() { InstSlot().reset(); }
const ResetRegistry::Join kResetJoin("SoundMgr", ResetRegistry::Stage::System, &ResetInst);

bool Alive(const std::shared_ptr<SceneObject>& o) { return o && o->IsAlive(); }

// An unsigned 32-bit decimal number, digits only.
bool ParseId(const char* text, uint32_t& out) {
    if (!text || !*text) return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        // The sum is 64 bits wide and checked after each digit, so it cannot wrap: v is at most
        // 4294967295 before a step and about 43 billion after it. "4294967296" is refused at its
        // last digit, while "007" gives 7.
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

// Walks the elements depth first, so a SoundBank is found at any nesting level, even inside
// another SoundBank.
void VisitBanks(const pugi::xml_node& node, const std::function<void(const pugi::xml_node&)>& visit) {
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string_view(child.name()) == "SoundBank") visit(child);
        VisitBanks(child, visit);
    }
}

}  // namespace

// ---------------------------------------------------------------- SoundMoveObj

std::shared_ptr<Transform> SoundMoveObj::Follower() const {
    // A successful lock is not enough: a destroyed engine object can still be held by a shared
    // pointer, so IsAlive is asked too.
    auto f = _follower.lock();
    return f && f->IsAlive() ? f : nullptr;
}

void SoundMoveObj::SetFollower(const std::shared_ptr<Transform>& follower) {
    _follower = follower;
    Follow();
    // The position is sent now instead of at the next fixed step, so a sound posted right after
    // this starts at the target. With a null follower the emitter stays where it was.
    if (_transform) SoundSystem::SetPosition(sceneObject(), _transform->position());
}

void SoundMoveObj::Follow() {
    auto f = Follower();
    if (!f) return;
    // The effect listener's emitter is created without Startup, so the transform is fetched here
    // on first need.
    if (!_transform) _transform = transform();
    _transform->SetPosition(f->position());
}

SoundMoveObj* SoundMoveObj::Startup() {
    _transform = transform();
    return this;
}

// ---------------------------------------------------------------- SoundMgr

std::shared_ptr<SoundMgr> SoundMgr::inst() {
    auto m = InstSlot().lock();
    return m && m->IsAlive() ? m : nullptr;
}

void SoundMgr::SetInst(const std::shared_ptr<SoundMgr>& m) { InstSlot() = m; }

void SoundMgr::Awake() {
    SetInst(std::static_pointer_cast<SoundMgr>(shared_from_this()));
    initialized = false;
    Init();
}

void SoundMgr::OnDestroy() {
    // A manager that is no longer the published one stops here. ClearBanks unloads every bank in
    // the middleware, including those a newer manager is using.
    if (InstSlot().lock().get() != this) return;
    InstSlot().reset();
    ClearBanks();
}

void SoundMgr::Init() {
    // The manager owns the pool and the pool owns these lambdas, so a strong pointer in them would
    // form a cycle and the manager would never be freed.
    std::weak_ptr<SoundMgr> self = std::static_pointer_cast<SoundMgr>(shared_from_this());
    _pool = std::make_unique<EmitterPool>(
        [self]() -> std::shared_ptr<SoundMoveObj> {
            auto m = self.lock();
            if (!m) throw std::logic_error("SoundMgr: the emitter pool outlived its manager");
            return m->NewEmitter();
        },
        [self](const std::shared_ptr<SoundMoveObj>& e) {
            // The follower is dropped first, so a kept emitter does not go on trailing its old
            // target while idle.
            e->OnReturn();
            auto m = self.lock();
            // One past the kept maximum (or a manager gone): the emitter's object goes too.
            if (!m || !m->_pool || m->_pool->Count() >= kPoolMax || !e->IsAlive()) {
                if (e->IsAlive()) Object::Destroy(e->sceneObject());
                return false;
            }
            return true;
        },
        kPoolMax);
    soundRoot = SceneObject::New("SoundRoot");
    soundRoot->transform()->SetParent(transform(), false);
    soundRoot->SetActive(false);
    soundRoot->SetActive(true);
    soundRootTransform = soundRoot->transform();
    StartRoutine(InitAfterDelay(*this));
}

Routine SoundMgr::InitAfterDelay(SoundMgr& self) {
    co_await WaitSeconds{0.1f};
    self.InitComponent();
}

void SoundMgr::InitComponent() {
    SetAudioAddPath();
    // Builds one object that is both emitter and listener: with listensToOwnEmitter set, it hears
    // what is posted on it. Neither listener is a default one, and the ids 1 and 2 keep music and
    // effects apart.
    auto makeListener = [this](const char* name, int id, bool follow) {
        auto obj = SceneObject::New(name);
        obj->transform()->SetParent(soundRootTransform, false);
        std::shared_ptr<Sound::SoundEmitter> emitter;
        if (follow) {
            SeSoundMoveObj = obj->AddComponent<SoundMoveObj>();
            emitter = SeSoundMoveObj;
        } else {
            emitter = obj->AddComponent<Sound::SoundEmitter>();
        }
        emitter->environmentAware = false;
        auto listener = std::make_shared<Sound::SoundListener>();
        listener->listenerId = id;
        listener->isDefault = false;
        listener->listensToOwnEmitter = true;
        obj->AddComponentInstance(listener);
        return std::pair(obj, listener);
    };
    listenerBGM = makeListener("ListenerBGM", 1, false).first;
    auto se = makeListener("ListenerSE", 2, true);
    listenerSE = se.first;
    _seListener = se.second;
    LoadXml();
    // Set last: if LoadXml throws, the flag stays false although both listeners already exist.
    initialized = true;
}

std::string SoundMgr::GetAudioRelativePath() {
    const char* folder = "Windows";
    switch (Application::platform()) {
        case PlatformKind::MacEditor: folder = "Mac"; break;
        case PlatformKind::IPhone: folder = "iOS"; break;
        case PlatformKind::Android: folder = "Android"; break;
        default: break;
    }
    // With an audioPath of "Audio", an iPhone gets "Audio/iOS" and a Linux build "Audio/Windows".
    return AppConfig::Instance().audioPath.load() + "/" + folder;
}

void SoundMgr::SetAudioAddPath() {
    std::string rel = GetAudioRelativePath();
    SoundSystem::SetRootPath(rel);
    SoundSystem::AddRootPath(Application::persistentFolder() + "/" + rel);
}

void SoundMgr::LoadXml() {
    std::string path = GetAudioRelativePath() + "/SoundbanksInfo.xml";
    auto bytes = AssetManager::LoadByteFile(path);
    if (!bytes) throw std::runtime_error("SoundMgr: " + path + " is missing");
    ReadDescription(*bytes);
}

void SoundMgr::ReadDescription(const std::string& bytes) {
    // Checked before parsing, so an oversized file never costs the memory of a document tree.
    // Exactly 16777216 bytes still pass.
    if (bytes.size() > kMaxDescriptionBytes)
        throw std::runtime_error(fmt::format("SoundMgr: the sound-bank description has {} bytes, at most {}",
                                             bytes.size(), kMaxDescriptionBytes));
    pugi::xml_document doc;
    auto parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw std::runtime_error(fmt::format("SoundMgr: the sound-bank description is not XML: {} at byte {}",
                                             parsed.description(), parsed.offset));
    VisitBanks(doc, [this](const pugi::xml_node& bank) {
        std::string name = bank.child("ShortName").text().as_string();
        auto events = bank.child("IncludedEvents");
        if (!events) return;
        for (auto e : events.children("Event")) {
            uint32_t id = 0;
            const char* text = e.attribute("Id").value();
            if (!ParseId(text, id))
                throw std::runtime_error(fmt::format(
                    "SoundMgr: bank {}: event Id \"{}\" is not an unsigned 32-bit decimal number", name, text));
            // emplace leaves an existing entry alone, so on a duplicate it->second still names the
            // first bank for the message. The map is not cleared beforehand, so reading the same
            // description twice also fails here.
            auto [it, added] = _bankInfoDict.emplace(id, name);
            if (!added)
                throw std::runtime_error(
                    fmt::format("SoundMgr: event {} is listed in bank {} and again in bank {}", id, it->second, name));
        }
    });
}

bool SoundMgr::LoadSound(uint32_t soundID) {
    if (soundID == 0) {
        PlatformLog::Warning("soundID不能为0");
        return false;
    }
    auto it = _bankInfoDict.find(soundID);
    if (it == _bankInfoDict.end()) {
        PlatformLog::Warning(fmt::format("加载event（{0}）失败,没有找到所属的SoundEvent", soundID));
        return false;
    }
    // Banks are compared by name, not by event: if events 10 and 11 share a bank, 10 loads it and
    // 11 returns here.
    if (std::find(_loadBankList.begin(), _loadBankList.end(), it->second) != _loadBankList.end()) return true;
    // A bank that failed is not listed, so its next use tries again.
    if (!SoundSystem::LoadBankByName(it->second)) return false;
    _loadBankList.push_back(it->second);
    return true;
}

Sound::EndHandler SoundMgr::Guard(Callback callback, const std::shared_ptr<SceneObject>& on) {
    // No callback gives an empty handler, so there is nothing to guard.
    if (!callback) return {};
    std::weak_ptr<SoundMgr> self = std::static_pointer_cast<SoundMgr>(shared_from_this());
    std::weak_ptr<SceneObject> target = on;
    // Both objects are held weakly so that a long sound does not prolong their lives, and are
    // locked for the length of the call so that the callback cannot free them midway. A post on a
    // null object never reaches its callback.
    return [self, target, cb = std::move(callback)](const Sound::EventEnd& end) {
        auto m = self.lock();
        auto t = target.lock();
        if (!m || !m->IsAlive() || !t || !t->IsAlive()) return;
        cb(end.cookie, static_cast<int>(end.notify), end.playingId);
    };
}

uint32_t SoundMgr::PlayBGMSound(uint32_t soundID, Callback callback, std::any cookie) {
    if (!Alive(listenerBGM)) {
        PlatformLog::Warning("BGM 还未初始化");
        return 0;
    }
    // The result is not checked: the event is sent even if its bank did not load, and the caller
    // learns the outcome from the id that Send returns.
    LoadSound(soundID);
    // Only the latest id is remembered. StopBMGSound stops by listener object and does not depend
    // on it.
    bgmPlayingID = SoundSystem::Send(soundID, listenerBGM, kEndOfEvent, Guard(std::move(callback), listenerBGM),
                                     std::move(cookie));
    return bgmPlayingID;
}

uint32_t SoundMgr::PlaySESound(uint32_t soundID, Callback callback, std::any cookie) {
    if (!Alive(listenerSE)) {
        PlatformLog::Warning("SE 还未初始化");
        return 0;
    }
    LoadSound(soundID);
    sePlayingID = SoundSystem::Send(soundID, listenerSE, kEndOfEvent, Guard(std::move(callback), listenerSE),
                                    std::move(cookie));
    return sePlayingID;
}

uint32_t SoundMgr::PostEvent(uint32_t eventID, const std::shared_ptr<SceneObject>& sceneObject, Callback callback,
                             std::any cookie) {
    // Unlike the music and effect calls, this needs no listener and stores no playing id; the
    // caller has to keep the returned one.
    LoadSound(eventID);
    return SoundSystem::Send(eventID, sceneObject, kEndOfEvent, Guard(std::move(callback), sceneObject),
                             std::move(cookie));
}

std::shared_ptr<SoundMoveObj> SoundMgr::NewEmitter() {
    auto obj = SceneObject::New("Emmiter");
    obj->transform()->SetParent(soundRootTransform, true);
    auto e = obj->AddComponent<SoundMoveObj>();
    e->Startup();
    e->environmentAware = false;
    // The effect listener is not a default one, so each pooled emitter is tied to it explicitly.
    if (_seListener) e->AddHearer(_seListener);
    // The pool tells "handed out" from "kept" by its own references, apart from the scene's.
    auto holder = std::make_shared<std::shared_ptr<SoundMoveObj>>(e);
    // The aliasing constructor points at the emitter but counts through holder. The new handle
    // starts at a count of 1 however many references the scene has, and holder keeps the emitter's
    // memory alive. A pointer from shared_from_this would use the scene's count instead, so the
    // pool must be given back this handle.
    return std::shared_ptr<SoundMoveObj>(holder, e.get());
}

void SoundMgr::OnFollowEnd(const std::shared_ptr<SoundMoveObj>& emitter) {
    if (_pool) _pool->Return(emitter);
}

uint32_t SoundMgr::PlaySESoundFollow(uint32_t soundID, const std::shared_ptr<Transform>& target) {
    if (!Alive(listenerSE)) {
        PlatformLog::Warning("SE 还未初始化");
        return 0;
    }
    LoadSound(soundID);
    std::shared_ptr<SoundMoveObj> emitter;
    // A kept emitter may have been destroyed while idle, so dead ones are taken out and skipped.
    // The loop allows 1025 tries, one more than the pool keeps, which leaves room for a new
    // emitter after a full pool of dead ones.
    for (int i = 0; i <= kPoolMax && !(emitter && emitter->IsAlive()); ++i) emitter = _pool->Get();
    emitter->SetFollower(target);
    std::weak_ptr<SoundMgr> self = std::static_pointer_cast<SoundMgr>(shared_from_this());
    // Guard is not used here because it stays silent once the posted-on object is gone, whereas
    // the emitter must be returned even then. The cookie carries the pool's own handle, and the
    // pointer form of any_cast gives null instead of throwing on another type.
    auto onEnd = [self](const Sound::EventEnd& end) {
        auto m = self.lock();
        auto* e = std::any_cast<std::shared_ptr<SoundMoveObj>>(&end.cookie);
        if (!m || !m->IsAlive() || !e) return;  // the pool went with its manager
        m->OnFollowEnd(*e);
    };
    sePlayingID = SoundSystem::Send(soundID, emitter->sceneObject(), kEndOfEvent, onEnd, emitter);
    // A failed post never ends: the emitter goes back at once instead of following for ever.
    if (sePlayingID == 0) OnFollowEnd(emitter);
    return sePlayingID;
}

void SoundMgr::StopPlayingID(uint32_t id, int fade) { SoundSystem::Stop(id, fade); }

void SoundMgr::StopBMGSound() {
    if (Alive(listenerBGM)) SoundSystem::StopOn(listenerBGM);
}

void SoundMgr::StopSESound() {
    if (Alive(listenerSE)) SoundSystem::StopOn(listenerSE);
}

void SoundMgr::StopAll() {
    StopBMGSound();
    StopSESound();
}

void SoundMgr::ClearBanks() {
    // The middleware's banks and _loadBankList must be emptied together: a name left in the list
    // would make LoadSound skip loading a bank that is gone. The event map stays, so the next use
    // of an event loads its bank again.
    SoundSystem::ResetBankSet();
    SoundSystem::UnloadEveryBank();
    _loadBankList.clear();
}

void SoundMgr::SetSoundVolumeBGM(float v) {
    _soundVolumeBGM = v;
    // The listener object is passed twice because it is both the emitter and the listener of the
    // music. Without a live listener the value is only stored for the getter.
    if (Alive(listenerBGM)) SoundSystem::SetBusVolume(listenerBGM, listenerBGM, v);
}

void SoundMgr::SetSoundVolumeSE(float v) {
    _soundVolumeSE = v;
    if (Alive(listenerSE)) SoundSystem::SetBusVolume(listenerSE, listenerSE, v);
}

}  // namespace Vantor

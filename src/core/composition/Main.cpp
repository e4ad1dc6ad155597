/*
 * Brings the application up, drives it each frame and takes it down again. Awake claims the single
 * instance slot and starts the host services; Start then creates the Lua state, runs the main
 * module and looks up the global functions it defined. From then on the engine's callbacks go to
 * those functions, and a hook that is absent is skipped. A replaced object's Lua state is parked,
 * not closed, while the fight is stopped and the log target handed over.
 */
#include "core/composition/Main.h"

#include <mutex>

#include "assets/AssetManager.h"
#include "assets/Updater.h"
#include "platform/packages/atlasbake/AtlasBake.h"
#include "platform/packages/camera2d/ShakePreset.h"
#include "assets/jorvane/JResourceModule.h"
#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "core/sharedarray/LuaArrAccessAPI.h"
#include "fight/FightThreadMgr.h"
#include "net/SocketManager.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"
#include "platform/lua/Builtins.h"
#include "services/SdkMgr.h"

using Engine::Lua::LuaEnv;
using Engine::Lua::LuaFunction;

namespace {
// The slot is weak, so it never keeps the object alive; Instance also tests IsAlive, because a
// destroyed object can still be held by a shared pointer elsewhere.
std::weak_ptr<Main>& InstanceSlot() {
    static std::weak_ptr<Main> slot;
    return slot;
}

// Main states are never closed: a replaced application object leaves its state here.
std::vector<std::shared_ptr<LuaEnv>>& RetiredStates() {
    // The vector is allocated once and never deleted, so no state is closed by static destruction
    // at process exit either.
    static auto* v = new std::vector<std::shared_ptr<LuaEnv>>;
    return *v;
}

// The subsystems that join the start-up and the frame. Each call below is the one place
// where its subsystem is wired in.
void InitializeAssetServices() {
    // The callback and both bundle kinds are in place before Initialize runs, so the asset manager
    // finds them from its first load on.
    AssetManager::QuitFight = [] { FightThreadMgr::Quit(); };
    Engine::AtlasBake::BakeResultsAsset::RegisterBundleKind();
    Engine::Camera2D::ShakePreset::RegisterBundleKind();
    AssetManager::Initialize();
}
// The asset cache's unloading comes up once the first scene has loaded.
void StartAssetUnloading() {
    // When the first scene is already loaded, the work is done at once instead of waiting on a
    // hook for that moment.
    if (Engine::Loop::firstSceneLoaded()) Updater::InitializeOnLoad();
    else Engine::Loop::AddHook(Engine::LoopHook::AfterFirstSceneLoad, &Updater::InitializeOnLoad);
}
void AddServicesComponent(Engine::SceneObject& self) { self.AddComponent<Vantor::Sdk::SdkMgr>(); }
void RegisterPinFunction(LuaEnv& env) { LuaArrAccessAPI::RegisterPinFunc(env); }
void UpdateConnections() { Pelorin::SocketManager::Instance()->Update(); }
void QuitFight() { FightThreadMgr::Quit(); }
void CloseConnections() { Pelorin::SocketManager::Instance()->Close(); }
void StopFight() { FightThreadMgr::StopFight(); }
std::shared_ptr<Engine::SpriteAtlas> LoadSpriteAtlas(const std::string& path) {
    return AssetManager::LoadSpriteAtlas(path);
}
}  // namespace

std::shared_ptr<Main> Main::Instance() {
    auto m = InstanceSlot().lock();
    return m && m->IsAlive() ? m : nullptr;
}

void Main::Awake() {
    // A second application object wins: the older one is destroyed and the slot is overwritten
    // below. The comparison with this keeps an object that already holds the slot from destroying
    // itself.
    if (auto old = Instance(); old && old.get() != this) Engine::Object::Destroy(old->sceneObject().get());
    InstanceSlot() = std::static_pointer_cast<Main>(shared_from_this());
    // The lambda looks the instance up at each call, so fight routines are hosted by the current
    // object, or get null when there is none.
    FightThreadMgr::RoutineHost = []() -> std::shared_ptr<Engine::Behaviour> { return Main::Instance(); };
    FightThreadMgr::StateBindings = {&RegisterFightStateBindings};
    Engine::SceneObject::SurviveSceneLoads(*sceneObject());
    AppConfig::Instance().init();
    Jorvane::JResourceModule::InitResourcePath();
    InitializeAssetServices();
    StartAssetUnloading();
    AddServicesComponent(*sceneObject());
    // The log target holds a weak pointer, so logging neither extends this object's life nor
    // reaches it after its destruction.
    std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
    LogUtil::SetTracebackTarget([weak](const std::string& line) {
        if (auto m = weak.lock(); m && m->IsAlive()) m->LuaTraceback(line);
    });
    LogUtil::Info("----------- Game Start ---------");
}

void Main::Start() {
    // Removing first keeps the handler registered once when another application object has already
    // added it; otherwise one request would load and answer twice.
    Engine::SpriteAtlasRequests::RemoveAtlasRequested(&Main::OnAtlasRequested);
    Engine::SpriteAtlasRequests::AddAtlasRequested(&Main::OnAtlasRequested);
    CreateLuaState();
    luaEnv->DoString("require('" + MainName + "')", "chunk");
    // The hooks are globals set by the main module, so they can be fetched only after it has run.
    // A global assigned later is not picked up here.
    FetchHooks();
    Engine::Haptics::Init();
}

void Main::CreateLuaState() {
    luaEnv = std::make_shared<LuaEnv>();
    // Bindings, built-in modules and the script loader must all be in place before Start runs the
    // first require, which depends on them.
    Engine::Lua::Require(*luaEnv, &RegisterMainBindings);
    RegisterPinFunction(*luaEnv);
    luaEnv->AddBuiltin("protobuf.c", Engine::Lua::OpenProtobufC);
    luaEnv->AddBuiltin("lpeg", Engine::Lua::OpenLpeg);
    luaEnv->AddBuiltin("sproto.core", Engine::Lua::OpenSprotoCore);
    luaEnv->AddLoader([](std::string& name) { return AssetManager::LoadScript(name); });
}

void Main::FetchHooks() {
    using Engine::Lua::GetGlobalFunction;
    _luaUpdate = GetGlobalFunction(*luaEnv, "__G__UPDATE__");
    _luaFixedUpdate = GetGlobalFunction(*luaEnv, "__G__FIXEDUPDATE__");
    _luaLateUpdate = GetGlobalFunction(*luaEnv, "__G__LATEUPDATE__");
    _reloadLuaAllModule = GetGlobalFunction(*luaEnv, "__G__RELOAD_ALL_MODULE__");
    _luaTraceDebug = GetGlobalFunction(*luaEnv, "__G__TRACKBACK__");
    _quit = GetGlobalFunction(*luaEnv, "__G__QUIT__");
    _onApplicationPause = GetGlobalFunction(*luaEnv, "__G__APPLICATIONPAUSE__");
    _onApplicationFocus = GetGlobalFunction(*luaEnv, "__G__APPLICATIONFOCUS__");
}

void Main::Update() {
    // Connections are updated before the script hook, so scripts see this frame's network results
    // in the same frame.
    UpdateConnections();
    if (_luaUpdate) _luaUpdate.Call(Engine::Time::deltaTime());
    Engine::Shader::SetGlobalFloat("_UnscaledTime", Engine::Time::realTime());
}

void Main::FixedUpdate() {
    if (_luaFixedUpdate) _luaFixedUpdate.Call(Engine::Time::fixedStep());
}

void Main::LateUpdate() {
    if (_luaLateUpdate) _luaLateUpdate.Call();
}

void Main::OnPause(bool paused) {
    if (_onApplicationPause) _onApplicationPause.Call(paused);
}

void Main::OnFocus(bool focused) {
    if (_onApplicationFocus) _onApplicationFocus.Call(focused);
}

void Main::OnQuit() {
    // The script hook runs first, while the fight and the connections still exist for it to use.
    if (luaEnv && _quit) _quit.Call();
    QuitFight();
    CloseConnections();
}

void Main::OnDestroy() {
    StopFight();
    // The extra reference keeps the state alive after this object's own pointer is gone.
    if (luaEnv) RetiredStates().push_back(luaEnv);
    // Only the object in the slot clears the target. A replaced one finds its successor there and
    // leaves the successor's target alone.
    if (InstanceSlot().lock().get() == this) LogUtil::SetTracebackTarget(nullptr);
}

void Main::GC() {
    // Lua is collected first: host objects that only dead script values still held are then
    // released before the host's own collection.
    if (luaEnv) luaEnv->FullGc();
    Engine::System::GC();
}

namespace {
Engine::Routine Cleanup() {
    // Two frames pass before the first collection. The unload is then polled once per frame, so it
    // does not block the loop, and a second collection follows its end.
    co_await Engine::NextFrame{};
    co_await Engine::NextFrame{};
    Engine::System::GC();
    auto op = Engine::Resources::UnloadUnusedAssets();
    while (!op->isDone()) co_await Engine::NextFrame{};
    Engine::System::GC();
}
}  // namespace

// Each call starts its own routine on this component; calls made close together are not merged.
void Main::TriggerCleanup() { StartRoutine(Cleanup()); }

std::vector<Engine::Lua::LuaRef> Main::RunLua(const std::string& text) {
    // The state does not exist until Start, so an earlier call returns an empty list instead of
    // failing.
    if (!luaEnv) return {};
    return luaEnv->DoString(text, "chunk");
}

int Main::GetLuaMemory() { return luaEnv ? luaEnv->MemoryKB() : 0; }

void Main::ReloadAllModule() {
    if (luaEnv && _reloadLuaAllModule) _reloadLuaAllModule.Call();
}

void Main::LuaTraceback(const std::string& text) {
    if (luaEnv && _luaTraceDebug) _luaTraceDebug.Call(text);
}

void Main::OnAtlasRequested(const std::string& tag, const Engine::SpriteAtlasRequests::Answer& answer) {
    // The tag names both the folder and the file: "Hero" gives
    // "GameAssets/Arts/Atlas/Hero/Hero.spriteatlas".
    auto atlas = LoadSpriteAtlas("GameAssets/Arts/Atlas/" + tag + "/" + tag + ".spriteatlas");
    // When the load fails, the request gets no answer at all, not a null atlas.
    if (atlas && answer) answer(atlas);
}

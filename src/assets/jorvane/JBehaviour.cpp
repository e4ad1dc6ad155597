/*
 * Raises the destroy events of components and lets other threads hand work to the main thread.
 * AddMainThreadCall queues a call under a mutex and Update runs it; workers share a stop flag that
 * AbortAllThreads sets before joining them. The manager ends its workers before the base class
 * handles destruction or quitting.
 */
#include "assets/jorvane/JBehaviour.h"

#include "platform/engine/SceneObject.h"

namespace Jorvane {

namespace {
std::atomic<bool> g_quited{false};
std::weak_ptr<JAsyncManager>& Known() {
    static auto* k = new std::weak_ptr<JAsyncManager>;
    return *k;
}
}  // namespace

Engine::Event<JBehaviour&>& JBehaviour::StaticDestroyEvent() {
    static auto* e = new Engine::Event<JBehaviour&>;
    return *e;
}
bool JBehaviour::IsApplicationQuited() { return g_quited; }
void JBehaviour::SetApplicationQuited(bool value) { g_quited = value; }

void JBehaviour::OnDestroy() {
    // Set first, so handlers of both events already see the component as destroyed.
    IsDestroyed = true;
    DestroyEvent.Invoke(*this);
    StaticDestroyEvent().Invoke(*this);
}

void JBehaviour::OnQuit() { g_quited = true; }

std::shared_ptr<JAsyncManager> JAsyncManager::Instance() {
    if (g_quited) return nullptr;
    if (auto m = Known().lock(); m && m->IsAlive()) return m;
    auto go = Engine::SceneObject::Find("[AsyncManager]");
    if (!go) {
        go = Engine::SceneObject::New("[AsyncManager]");
        Engine::SceneObject::SurviveSceneLoads(*go);
    }
    // An object of that name may exist with or without the component, so both are looked for
    // before being made.
    auto m = go->FindComponent<JAsyncManager>();
    if (!m) m = go->AddComponent<JAsyncManager>();
    Known() = m;
    return m;
}

void JAsyncManager::AddMainThreadCall(std::function<void()> fn) {
    std::lock_guard lock(_mutex);
    _calls.push_back(std::move(fn));
}

void JAsyncManager::StartThread(std::function<void(const std::atomic<bool>& stop)> fn) {
    auto stop = _stop;
    _threads.emplace_back([fn = std::move(fn), stop] { fn(*stop); });
}

// Blocks until the workers return, so it must not be called from one of them.
void JAsyncManager::AbortAllThreads() {
    _stop->store(true);
    for (auto& t : _threads)
        if (t.joinable()) t.join();
    _threads.clear();
    // The old flag stays true for good; without a fresh one, threads started later would be told
    // to stop at once.
    _stop = std::make_shared<std::atomic<bool>>(false);
}

void JAsyncManager::Update() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(_mutex);
        // Swapped out under the lock and run outside it, so a call may queue another without
        // deadlock; that one runs in the next Update.
        calls.swap(_calls);
    }
    for (auto& c : calls) c();
}

void JAsyncManager::OnDestroy() {
    AbortAllThreads();
    JBehaviour::OnDestroy();
}

void JAsyncManager::OnQuit() {
    AbortAllThreads();
    JBehaviour::OnQuit();
}

JAsyncManager::~JAsyncManager() { AbortAllThreads(); }

}  // namespace Jorvane

/*
 * Carries a reference-counted loader from creation to disposal, together with the static tables
 * behind it. AutoNew takes a loader from the pool or makes one, OnFinish publishes the result and
 * fires the waiting callbacks, and Release queues the loader in unUses once no reference is left.
 * A later collection calls Dispose, which takes it out of the pool and runs the kind's DoDispose.
 * Until then AutoNew can take a queued loader back and revive it.
 */
#include "assets/jorvane/AbstractResourceLoader.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/ResetRegistry.h"

namespace Jorvane {

namespace {
// Both maps own their loaders, so a pooled one lives on without outside holders until Dispose
// erases it. scratch holds those due in the running collection.
struct State {
    std::map<std::string, std::map<std::string, AbstractResourceLoader::Ptr>> pool;
    std::map<AbstractResourceLoader::Ptr, float> unUses;
    std::vector<AbstractResourceLoader::Ptr> scratch;
    float lastGcTime = -1;
};
State& S() {
    // Never freed, so the tables stay usable while other statics are destroyed at exit.
    static auto* s = new State;
    return *s;
}
}  // namespace

std::map<std::string, std::map<std::string, AbstractResourceLoader::Ptr>>& AbstractResourceLoader::Pool() {
    return S().pool;
}
std::map<AbstractResourceLoader::Ptr, float>& AbstractResourceLoader::UnUsesLoaders() { return S().unUses; }
float& AbstractResourceLoader::_lastGcTime() { return S().lastGcTime; }

float AbstractResourceLoader::GcIntervalTime() {
    if (Engine::Application::isEditor()) return 1;
    if (Engine::Application::isDebugBuild()) return 5;
    return 10;
}

void AbstractResourceLoader::SetDesc(std::string d) {
    _desc = std::move(d);
    if (SetDescEvent) SetDescEvent(_desc);
}

void AbstractResourceLoader::Revive() { IsReadyDisposed = false; }

// AutoNew sets RefCount and IsForceNew before this call, so an override may finish or even release
// the loader from here.
void AbstractResourceLoader::Init(const std::string& url, LoaderMode) {
    InitTiming = Engine::Time::realTime();
    Url = url;
    _progress = 0;
    IsCompleted = false;
    IsError = false;
    ResultObject = nullptr;
}

void AbstractResourceLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (IsDisposed) return;  // a routine that outlived its loader
    ResultObject = std::move(result);
    FinishTiming = Engine::Time::realTime();
    _progress = 1;
    IsError = ResultObject == nullptr;
    // Set before the callbacks run: an AddCallback made from one of them then calls back at once
    // instead of joining a list that has already been fired.
    IsCompleted = true;
    // Moved out so that changes to the member during the loop cannot disturb the iteration.
    auto callbacks = std::move(AfterFinishedCallbacks);
    AfterFinishedCallbacks.clear();
    auto self = shared_from_this();  // a callback may release the last holder
    for (auto& cb : callbacks) cb(IsSuccess(), ResultObject);
    if (IsReadyDisposed) LogUtil::Info("[BaseResourceLoader:OnFinish]时，准备Disposed {0}", {Url});
}

void AbstractResourceLoader::AddCallback(const Callback& callback) {
    if (!callback) return;
    // A finished loader calls back inside this call, so a caller of AutoNew can get the result
    // before it holds the returned loader.
    if (IsCompleted) {
        if (!ResultObject) LogUtil::Warning("Null ResultAsset {0}", {Url});
        callback(IsSuccess(), ResultObject);
    } else {
        AfterFinishedCallbacks.push_back(callback);
    }
}

void AbstractResourceLoader::Release() {
    // A disposed loader is never queued again: a second disposal would release its
    // sub-loaders twice.
    if (IsDisposed) {
        LogUtil::Warning("[{0}]Release after dispose: {1}", {KindName(), Url});
        return;
    }
    const bool debug = Engine::Application::isDebugBuild();
    if (IsReadyDisposed && debug) LogUtil::Warning("[{0}]Too many dipose! {1}, Count: {2}", {KindName(), Url, RefCount});
    --RefCount;
    // With RefCount 2 the first release stops here at 1; the second reaches 0 and queues the
    // loader.
    if (RefCount > 0) return;
    if (debug) {
        if (RefCount < 0) {
            LogUtil::Error("[{3}]RefCount< 0, {0} : {1}, NowRefCount: {2}, Will be fix to 0",
                           {KindName(), Url, RefCount, KindName()});
            RefCount = 0;
        }
        if (UnUsesLoaders().count(shared_from_this())) LogUtil::Error("[{1}]UnUsesLoader exists: {0}", {Url, KindName()});
    }
    UnUsesLoaders()[shared_from_this()] = Engine::Time::time();
    IsReadyDisposed = true;
    OnReadyDisposed();
}

void AbstractResourceLoader::Release(bool gcNow) {
    // Keeps the loader alive through a collection that may drop the tables' references to it.
    auto self = shared_from_this();
    Release();
    // With LoaderDisposeTime 0 the loader just queued is due at once, and so are the others
    // waiting.
    if (gcNow) DoGarbageCollect();
}

void AbstractResourceLoader::ForceDispose() {
    LogUtil::Warning("[ForceDisose]Use force dispose to dispose loader, recommend this loader RefCount == 1");
    UnUsesLoaders().erase(shared_from_this());
    Dispose();
}

void AbstractResourceLoader::Dispose() {
    if (IsDisposed) return;
    auto self = shared_from_this();
    // Set before DisposeEvent and DoDispose, so a nested Dispose returns at once and a Release
    // from there queues nothing.
    IsDisposed = true;
    if (DisposeEvent) DisposeEvent();
    // Forced loaders never entered the pool. For the others the pointer is compared too, so a
    // different loader under the same URL is not erased.
    if (!IsForceNew) {
        auto& map = Pool()[KindName()];
        auto it = map.find(Url);
        if (it != map.end() && it->second.get() == this) map.erase(it);
        else LogUtil::Error("[{0}:Dispose]No Url: {1}, Cur RefCount: {2}", {KindName(), Url, RefCount});
    }
    DoDispose();
}

void AbstractResourceLoader::CheckGcCollect() {
    const float now = Engine::Time::time();
    float& last = S().lastGcTime;
    // -1 means that no collection has run from here yet. In a debug build one at 12 s allows the
    // next from 17 s on. A direct DoGarbageCollect does not move this time.
    if (last == -1 || now - last >= GcIntervalTime()) {
        DoGarbageCollect();
        last = now;
    }
}

void AbstractResourceLoader::DoGarbageCollect() {
    auto& s = S();
    const float now = Engine::Time::time();
    s.scratch.clear();
    // Due loaders are copied out first, since the loop below erases from unUses and DoDispose may
    // queue sub-loaders there.
    for (const auto& [loader, since] : s.unUses)
        if (now - since >= LoaderDisposeTime) s.scratch.push_back(loader);
    // The map orders by pointer, so this reverse walk does not follow the order of release.
    for (auto it = s.scratch.rbegin(); it != s.scratch.rend(); ++it) {
        auto loader = *it;
        s.unUses.erase(loader);
        // A loader that throws is logged and the rest are still disposed of; it has left the queue
        // already, so it is not tried again.
        try {
            loader->Dispose();
        } catch (const std::exception& e) {
            LogUtil::Error("{0}", {std::string(e.what())});
        }
    }
    s.scratch.clear();
}

void AbstractResourceLoader::ResetForTests() {
    S().pool.clear();
    S().unUses.clear();
    S().scratch.clear();
    S().lastGcTime = -1;
}

}  // namespace Jorvane

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Jorvane::AbstractResourceLoader", Engine::ResetRegistry::Stage::System, &Jorvane::AbstractResourceLoader::ResetForTests);
}  // namespace

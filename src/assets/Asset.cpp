/*
 * Hands out assets and bundles by path from two caches and unloads them later through one shared
 * queue. A load looks in the cache, then takes an object from the pool or creates one, loads it
 * and stores it; either way it adds a reference. Releasing an asset only drops a reference.
 * Objects enter the queue through AddUnused, and UnloadUnusedBundles works it off from the front,
 * clearing the cache entry before it unloads the object.
 */
#include "assets/Asset.h"

#include <unordered_set>

#include "assets/Updater.h"
#include "core/log/LogUtil.h"
#include "platform/engine/ResetRegistry.h"

namespace {
// Process-wide, main thread only; never destroyed at exit.
struct State {
    std::unordered_map<std::string, std::shared_ptr<BundledAsset>> cache;
    std::unordered_map<std::string, std::shared_ptr<Bundle>> bundleCache;
    std::deque<std::shared_ptr<Loadable>> unused;
    // Has to change together with unused, which owns the objects and so keeps these raw pointers
    // valid.
    std::unordered_set<const Loadable*> queued;  // membership of `unused`
    // Goes up with each ClearCache, so a number remembered earlier no longer matches.
    uint64_t generation = 0;
};
State& S() {
    static auto* s = new State;
    return *s;
}

void PopFront() {
    // The set goes first: it needs the front pointer, and the pop may destroy the object.
    S().queued.erase(S().unused.front().get());
    S().unused.pop_front();
}

// Drops key from the map only while it still names this very entry: an entry left over from
// before ClearCache must not evict the entry that now holds its path.
template <class Map, class P>
void EraseIfSame(Map& map, const std::string& key, const P* entry) {
    auto it = map.find(key);
    if (it != map.end() && it->second.get() == entry) map.erase(it);
}
}  // namespace

std::unordered_map<std::string, std::shared_ptr<BundledAsset>>& Asset::Cache() { return S().cache; }
std::unordered_map<std::string, std::shared_ptr<Bundle>>& Asset::BundleCache() { return S().bundleCache; }
const std::deque<std::shared_ptr<Loadable>>& Asset::Unused() { return S().unused; }

std::shared_ptr<BundledAsset> Asset::Load(const std::string& path, const std::string& type) {
    std::shared_ptr<BundledAsset> entry;
    if (auto it = S().cache.find(path); it != S().cache.end()) {
        entry = it->second;
    } else {
        auto& pool = BundledAsset::Pool();
        if (!pool.empty()) {
            entry = pool.back();
            pool.pop_back();
        } else {
            entry = BundledAsset::Creator();
        }
        // A pooled object still carries its previous path and type, so both are set before Load.
        entry->path = path;
        entry->type = type;
        entry->Load();
        S().cache[path] = entry;
    }
    // Done for cached and new entries alike, so each Load needs its own release.
    entry->Retain();
    return entry;
}

void Asset::ReleaseBundledAsset(const std::string& path) {
    if (auto it = S().cache.find(path); it != S().cache.end()) {
        auto entry = it->second;  // Release may not take the entry away under us
        entry->Release();
    }
}

std::shared_ptr<Bundle> Asset::LoadBundle(const std::string& name) {
    std::shared_ptr<Bundle> bundle;
    if (auto it = S().bundleCache.find(name); it != S().bundleCache.end()) {
        bundle = it->second;
    } else {
        auto& pool = Bundle::Pool();
        if (!pool.empty()) {
            bundle = pool.back();
            pool.pop_back();
        } else {
            bundle = std::make_shared<Bundle>();
        }
        bundle->path = name;
        bundle->Load();
        S().bundleCache[name] = bundle;
    }
    bundle->Retain();
    // Also checked for cached bundles, whose asset bundle may have died since they were loaded.
    if (bundle->assetBundle && bundle->assetBundle->IsAlive()) return bundle;
    Logger::W("{0}", {"assets bundle not found: " + name});
    return nullptr;
}

void Asset::UnloadUnusedBundles() {
    auto& s = S();
    // Checked before each item, so a busy updater leaves the rest for a later call.
    while (!s.unused.empty() && !Updater::busy()) {
        std::shared_ptr<Loadable> front = s.unused.front();
        // Taken up again while it waited: it leaves the queue but stays loaded and cached.
        if (front->IsUsing()) {
            PopFront();
            continue;
        }
        // A front that is not ready ends the pass, and those behind it wait too.
        if (!front->CanUnload()) break;
        // The local front keeps the object alive once the queue lets go of it.
        PopFront();
        if (!front->path.empty()) {
            if (auto* a = dynamic_cast<BundledAsset*>(front.get())) EraseIfSame(s.cache, front->path, a);
            if (auto* b = dynamic_cast<Bundle*>(front.get())) EraseIfSame(s.bundleCache, front->path, b);
        }
        front->Unload();
    }
}

void Asset::AddUnused(const std::shared_ptr<Loadable>& loadable) {
    if (!loadable) return;
    // An object already queued keeps its place and is not added twice.
    if (S().queued.insert(loadable.get()).second) S().unused.push_back(loadable);
}

uint64_t Asset::Generation() { return S().generation; }

// Drops the references without calling Unload; objects held elsewhere live on.
void Asset::ClearCache() {
    ++S().generation;
    S().cache.clear();
    S().bundleCache.clear();
    S().unused.clear();
    S().queued.clear();
}

void Asset::ResetForTests() {
    ClearCache();
    // The pools and settings below live outside State, so ClearCache does not reach them.
    Bundle::Pool().clear();
    BundledAsset::Pool().clear();
    BundledAsset::Creator = [] { return std::make_shared<BundledAsset>(); };
    Loadable::WaitUnloadTime = 300;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Asset", Engine::ResetRegistry::Stage::System,
                                             &Asset::ResetForTests);
}  // namespace

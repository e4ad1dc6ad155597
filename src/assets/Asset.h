#pragma once
// The asset cache: one entry per loaded asset and per opened bundle, counted, and unloaded
// only after nobody has referenced it for Loadable::WaitUnloadTime seconds. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "assets/Bundle.h"
#include "assets/BundledAsset.h"

class Asset {
public:
    // Loaded asset entries by asset path.
    static std::unordered_map<std::string, std::shared_ptr<BundledAsset>>& Cache();
    // Opened bundles by name, including ones whose opening failed.
    static std::unordered_map<std::string, std::shared_ptr<Bundle>>& BundleCache();
    // Entries whose count fell to zero, in the order in which they first did; each at most once.
    static const std::deque<std::shared_ptr<Loadable>>& Unused();

    // The cached entry of path, or a new one loaded now (cached even when loading failed);
    // one more reference either way. The type of a cached entry is not compared.
    static std::shared_ptr<BundledAsset> Load(const std::string& path, const std::string& type);
    // Release on the cached entry of path; nothing when path is not cached.
    static void ReleaseBundledAsset(const std::string& path);
    // The cached or newly opened bundle with one more reference; none when it could not be
    // opened (the failed bundle stays cached and counted and is not opened again).
    static std::shared_ptr<Bundle> LoadBundle(const std::string& name);
    // Unloads the due entries at the front of the queue while the updater's slice lasts.
    static void UnloadUnusedBundles();
    // Queues loadable unless the queue already holds it.
    static void AddUnused(const std::shared_ptr<Loadable>& loadable);
    // Empties both caches and the queue; nothing is unloaded and no count changes. Starts a
    // new generation.
    static void ClearCache();
    // Counts ClearCache calls: a holder set up in an earlier generation holds no reference on
    // the entries that now have its path.
    static uint64_t Generation();

    // Also empties the pools and restores the factory and the wait.
    static void ResetForTests();

    Asset() = delete;
};

/*
 * Makes the asset cache, its bundles, the bundle manifest and the start-up checks callable from
 * Lua. Cache entries reach scripts as shared_ptrs, so a script works on the same Loadable objects
 * that the C++ side counts and unloads, while the containers listing them are handed over as
 * copies. Asset.Load takes a reference that ReleaseBundledAsset gives back, and
 * UnloadUnusedBundles later works off the queue of entries whose count fell to zero. Optional Lua
 * arguments get their defaults in small lambdas here.
 */
#include "assets/AssetCacheBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/Bundle.h"
#include "assets/BundledAsset.h"
#include "assets/Loadable.h"
#include "assets/Manifest2.h"
#include "assets/ManifestAsset.h"
#include "assets/Updater.h"
#include "assets/Versions.h"
#include "platform/engine/AssetBundle.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"

using namespace Engine::Lua;

void RegisterAssetCacheBindings(LuaEnv& env) {
    // Has to come first: the classes below name Engine::Object and Engine::Behaviour as bases, and
    // this function binds neither.
    Require(env, &RegisterEngineSceneBindings);
    using Engine::AssetBundle;
    Class<AssetBundle>(env, "Engine.AssetBundle")
        .Base<Engine::Object>()
        .Static("OpenFile",
                [](const std::string& path, std::optional<lua_Integer> crc, std::optional<lua_Integer> offset) {
                    // Tested before the casts to unsigned types, where a negative number would
                    // wrap: a crc of -1 would become 4294967295. An omitted argument counts as 0
                    // and passes.
                    if (crc.value_or(0) < 0 || offset.value_or(0) < 0)
                        throw std::invalid_argument("OpenFile: crc and offset must not be negative");
                    return AssetBundle::OpenFile(path, static_cast<uint32_t>(crc.value_or(0)),
                                                     static_cast<uint64_t>(offset.value_or(0)));
                })
        .Static("AllOpen", &AssetBundle::AllOpen)
        .Static("UnloadAll", &AssetBundle::UnloadAll)
        .Method("LoadAsset", [](AssetBundle& self, const std::string& name, std::optional<std::string> type) {
            return self.LoadAsset(name, type.value_or(AssetBundle::AnyType));
        })
        .Method("Contains", &AssetBundle::Contains)
        .Method("AssetNames", &AssetBundle::AssetNames)
        .Method("Unload", &AssetBundle::Unload);

    // A loadable's counter, kept alive by its loadable.
    Class<Reference>(env, "Reference")
        .Field("count", &Reference::count)
        .Getter("unused", &Reference::unused)
        .Method("Retain", &Reference::Retain)
        .Method("Release", &Reference::Release);

    // The refer getter builds an aliasing shared_ptr: it points at the refer member but shares
    // ownership of the whole Loadable. A script that keeps just the Reference therefore keeps the
    // Loadable alive too. shared_from_this needs an object already owned by a shared_ptr and
    // throws std::bad_weak_ptr otherwise.
    Class<Loadable>(env, "Loadable")
        .Getter("refer",
                [](Loadable& self) { return std::shared_ptr<Reference>(self.shared_from_this(), &self.refer); })
        .Field("path", &Loadable::path)
        .Field("unusedTime", &Loadable::unusedTime)
        .StaticField("WaitUnloadTime", &Loadable::WaitUnloadTime)
        .Method("Load", &Loadable::Load)
        .Method("Unload", &Loadable::Unload)
        .Method("CanUnload", &Loadable::CanUnload)
        .Method("Retain", &Loadable::Retain)
        .Method("Release", &Loadable::Release)
        .Getter("IsUsing", &Loadable::IsUsing);

    Class<Bundle>(env, "Bundle")
        .Base<Loadable>()
        .ReadOnlyField("assetBundle", &Bundle::assetBundle)
        .StaticGetter("Pool", [] { return Bundle::Pool(); })
        .Static("GetActualPath", &Bundle::GetActualPath);

    Class<BundledAsset>(env, "BundledAsset")
        .Base<Loadable>()
        .ReadOnlyField("dependencies", &BundledAsset::dependencies)
        .Field("type", &BundledAsset::type)
        .ReadOnlyField("asset", &BundledAsset::asset)
        .Getter("assetBundle", &BundledAsset::assetBundle)
        .StaticGetter("Pool", [] { return BundledAsset::Pool(); });

    // The lambdas return by value, so Cache and BundleCache give a copy of the map at that moment.
    // Adding or removing keys in the copy leaves the cache as it was, but the entries in it are
    // the cached objects themselves.
    Class<Asset>(env, "Asset")
        .StaticGetter("Cache", [] { return Asset::Cache(); })
        .StaticGetter("BundleCache", [] { return Asset::BundleCache(); })
        .StaticGetter("Unused", [] {
            // Copied in queue order, so the first element is the entry UnloadUnusedBundles looks
            // at first.
            const auto& q = Asset::Unused();
            return std::vector<std::shared_ptr<Loadable>>(q.begin(), q.end());
        })
        .Static("Load", [](const std::string& path, std::optional<std::string> type) {
            return Asset::Load(path, type.value_or(Engine::AssetBundle::AnyType));
        })
        .Static("ReleaseBundledAsset", &Asset::ReleaseBundledAsset)
        .Static("LoadBundle", &Asset::LoadBundle)
        .Static("UnloadUnusedBundles", &Asset::UnloadUnusedBundles)
        .Static("AddUnused", &Asset::AddUnused)
        .Static("ClearCache", &Asset::ClearCache);

    Class<Updater>(env, "Updater")
        .Base<Engine::Behaviour>()
        .Field("_maxUpdateTimeSlice", &Updater::_maxUpdateTimeSlice)
        .StaticGetter("maxUpdateTimeSlice", &Updater::maxUpdateTimeSlice)
        .StaticGetter("_realtimeSinceUpdateStartup", &Updater::_realtimeSinceUpdateStartup)
        .StaticGetter("busy", &Updater::busy)
        .Static("InitializeOnLoad", &Updater::InitializeOnLoad);

    Class<Manifest2>(env, "Manifest2")
        .Field("version", &Manifest2::version)
        .ReadOnlyField("nameWithBundles", &Manifest2::nameWithBundles)
        .Method("Contains", &Manifest2::Contains)
        .Method("GetDependencies", [](Manifest2& self, std::optional<std::string> path) {
            // A nil path gives an empty list instead of an error. Versions.GetDependencies below
            // is bound without such a default.
            return path ? self.GetDependencies(*path) : std::vector<std::string>{};
        });

    Class<ManifestAsset>(env, "ManifestAsset")
        .Base<Loadable>()
        .ReadOnlyField("asset", &ManifestAsset::asset)
        .ReadOnlyField("isBuiltIn", &ManifestAsset::isBuiltIn);

    Class<Versions>(env, "Versions")
        .StaticGetter("isBuiltIn", &Versions::isBuiltIn)
        .StaticGetter("Manifest", &Versions::Manifest)
        .StaticField("SimulationMode", &Versions::SimulationMode)
        .Static("Initialize", &Versions::Initialize)
        .Static("Clear", &Versions::Clear)
        .Static("Contains", &Versions::Contains)
        .Static("GetDependencies", &Versions::GetDependencies);

    // RegisterAssetFacadeBindings registers the loading functions under this same class name. The
    // two checks just report a bool; it is Initialize that clears the downloaded content when one
    // of them fails.
    Class<AssetManager>(env, "AssetManager")
        .Static("Initialize", &AssetManager::Initialize)
        .Static("CheckResVersion", &AssetManager::CheckResVersion)
        .Static("CheckLuaVersion", &AssetManager::CheckLuaVersion);
}

/*
 * Opens engine bundles from content files and recycles their holders through a pool. Load tests
 * the name itself because GetActualPath throws for one that leaves the folder, while Load only
 * logs.
 */
#include "assets/Bundle.h"

#include <algorithm>
#include <stdexcept>

#include "assets/PathManager.h"
#include "core/Utility.h"
#include "platform/engine/PlatformLog.h"

std::vector<std::shared_ptr<Bundle>>& Bundle::Pool() {
    static auto* pool = new std::vector<std::shared_ptr<Bundle>>;
    return *pool;
}

std::string Bundle::GetActualPath(const std::string& name) {
    if (!PathManager::IsConfined(name))
        throw std::invalid_argument("bundle name \"" + name + "\" leaves the bundle folder");
    return PathManager::GetActualPath("Res/" + PathManager::PlatformName() + "/" + name);
}

void Bundle::Load() {
    if (!PathManager::IsConfined(path)) {
        Engine::PlatformLog::Error("bundle name \"" + path + "\" leaves the bundle folder");
        return;
    }
    assetBundle = Engine::AssetBundle::OpenFile(GetActualPath(path), 0, static_cast<uint64_t>(Utility::offsetBundle));
}

void Bundle::Unload() {
    if (assetBundle) {
        assetBundle->Unload(true);
        assetBundle = nullptr;
    }
    Loadable::Unload();
    auto self = std::static_pointer_cast<Bundle>(shared_from_this());
    auto& pool = Pool();
    // Unload may run again on a holder already pooled; a second entry would hand the same holder
    // to two users.
    if (std::find(pool.begin(), pool.end(), self) == pool.end()) pool.push_back(self);
}

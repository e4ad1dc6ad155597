#include "assets/BundledAsset.h"

#include <algorithm>

#include "assets/Asset.h"
#include "assets/Versions.h"
#include "core/log/LogUtil.h"

std::function<std::shared_ptr<BundledAsset>()> BundledAsset::Creator = [] { return std::make_shared<BundledAsset>(); };

std::vector<std::shared_ptr<BundledAsset>>& BundledAsset::Pool() {
    static auto* pool = new std::vector<std::shared_ptr<BundledAsset>>;
    return *pool;
}

std::shared_ptr<Engine::AssetBundle> BundledAsset::assetBundle() const {
    if (dependencies.empty() || !dependencies[0]) return nullptr;
    return dependencies[0]->assetBundle;
}

void BundledAsset::Load() {
    std::vector<std::string> names;
    // An empty name list (an unprefixed path whose prefixed form is listed) names no bundle
    // to load from: the asset is as missing as one the manifest does not list.
    if (Versions::GetDependencies(path, names) && !names.empty()) {
        for (const auto& name : names) dependencies.push_back(Asset::LoadBundle(name));
        if (auto bundle = assetBundle(); bundle && bundle->IsAlive()) asset = bundle->LoadAsset(path, type);
        return;
    }
    Logger::W("{0}", {"找不到资源所在的AssetBundle！！！path=" + path + "，可能是打包时没包括进去"});
}

void BundledAsset::Unload() {
    for (const auto& bundle : dependencies) {
        if (bundle) bundle->Release();
    }
    dependencies.clear();
    type.clear();
    asset = nullptr;
    Loadable::Unload();
    auto self = std::static_pointer_cast<BundledAsset>(shared_from_this());
    auto& pool = Pool();
    if (std::find(pool.begin(), pool.end(), self) == pool.end()) pool.push_back(self);
}

#pragma once
// One asset loaded out of its bundle, holding a reference on each bundle its manifest entry
// names.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/Bundle.h"
#include "assets/Loadable.h"
#include "platform/engine/Object.h"

class BundledAsset : public Loadable {
public:
    // The bundles of the manifest entry, in manifest order; element 0 holds the asset. An
    // element is none when that bundle could not be opened.
    std::vector<std::shared_ptr<Bundle>> dependencies;
    // The type name requested ("Object": any kind); empty once unloaded.
    std::string type;
    // The loaded object; none when loading failed.
    std::shared_ptr<Engine::Object> asset;

    // Makes an entry when the pool is empty.
    static std::function<std::shared_ptr<BundledAsset>()> Creator;
    // Unloaded entries kept for reuse (a stack).
    static std::vector<std::shared_ptr<BundledAsset>>& Pool();

    // The open bundle of element 0, or none.
    std::shared_ptr<Engine::AssetBundle> assetBundle() const;

    void Load() override;
    void Unload() override;
};

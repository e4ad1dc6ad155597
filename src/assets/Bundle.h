#pragma once
// One engine asset bundle of the content, counted by the asset entries that need it.
#include <memory>
#include <string>
#include <vector>

#include "assets/Loadable.h"
#include "platform/engine/AssetBundle.h"

class Bundle : public Loadable {
public:
    // The open bundle; none when closed or when opening failed.
    std::shared_ptr<Engine::AssetBundle> assetBundle;

    // Unloaded bundles kept for reuse (a stack: the back is taken first).
    static std::vector<std::shared_ptr<Bundle>>& Pool();

    // Opens the bundle file of `path` after its packed-file prefix, without a checksum test. A
    // name that leaves the bundle folder ("../x", "/x") opens nothing and logs an error.
    void Load() override;
    // Closes the bundle with every object loaded from it, then goes back to the pool.
    void Unload() override;

    // The content file of a bundle name: the downloaded copy when there is one. Throws
    // std::invalid_argument for a name that leaves the bundle folder.
    static std::string GetActualPath(const std::string& name);
};

/*
 * Ties one asset reference to the life of a scene object: Attach stores the normalized path and
 * the cache generation, and OnDestroy unloads that path if the generation still matches.
 */
#include "assets/AutoReleaseAsset.h"

#include "assets/Asset.h"
#include "assets/AssetManager.h"

AutoReleaseAsset& AutoReleaseAsset::Setup(const std::string& path) {
    Path = AssetManager::Normalize(path);
    _generation = Asset::Generation();
    return *this;
}

void AutoReleaseAsset::OnDestroy() {
    if (Path.empty() || _generation != Asset::Generation()) return;
    AssetManager::UnLoad(Path);
}

std::shared_ptr<AutoReleaseAsset> AutoReleaseAsset::Attach(Engine::SceneObject& go, const std::string& path) {
    auto c = go.FindComponent<AutoReleaseAsset>();
    if (!c) c = go.AddComponent<AutoReleaseAsset>();
    c->Setup(path);
    return c;
}

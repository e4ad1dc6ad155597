#pragma once
// Gives back an instance's asset reference when its object is destroyed.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

class AutoReleaseAsset final : public Engine::Component {
public:
    // The asset path released on destroy; nothing is released while it is empty.
    std::string Path;

    // Path = path with "Assets/" in front when missing; returns this component.
    AutoReleaseAsset& Setup(const std::string& path);
    void OnDestroy() override;

    // The object's AutoReleaseAsset (added when it has none), set up with path.
    static std::shared_ptr<AutoReleaseAsset> Attach(Engine::SceneObject& go, const std::string& path);

private:
    // The cache generation at Setup: after the cache was cleared the path's entry is a new
    // one that this holder never referenced, so it is left alone.
    uint64_t _generation = 0;
};

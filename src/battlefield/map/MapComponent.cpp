/*
 * Keeps a list of awake maps so that First can find one without a scene search, and hands a map's
 * baked results to the asset packer. Awake adds the map and OnDestroy removes it. The list holds
 * weak pointers, so it does not extend a map's life.
 */
#include "battlefield/map/MapComponent.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "assets/AssetPacker.h"
#include "battlefield/map/MapLayerNames.h"
#include "platform/engine/Layers.h"
#include "platform/engine/ResetRegistry.h"
#include <vector>

namespace Vantor {
namespace {
std::vector<std::weak_ptr<MapComponent>> g_maps;
const Engine::ResetRegistry::Join kResetJoin("Vantor::MapComponent", Engine::ResetRegistry::Stage::System,
                                             &MapComponent::ResetForTests);
}  // namespace

std::shared_ptr<MapComponent> MapComponent::First() {
    // The earliest map to awake that is still alive wins.
    for (auto& w : g_maps)
        if (auto m = w.lock(); m && m->IsAlive()) return m;
    return nullptr;
}

void MapComponent::ResetForTests() { g_maps.clear(); }

void MapComponent::OnDestroy() {
    std::erase_if(g_maps, [this](auto& w) {
        auto m = w.lock();
        // Expired entries are swept out along with this map.
        return !m || m.get() == this;
    });
}

void MapComponent::Awake() {
    g_maps.push_back(std::static_pointer_cast<MapComponent>(shared_from_this()));
    if (BakeResults && (!BakeResults->materialsAndUVRects.empty() || !BakeResults->resultMaterials.empty()))
        AssetPacker::Instance()->Process(BakeResults, false);
}

void MapComponent::SetLand() {
    auto root = transform();
    int land = -1;
    // A std::function is used because the lambda has to call itself by name.
    std::function<void(Engine::Transform&)> visit = [&](Engine::Transform& t) {
        t.sceneObject()->SetLayer(land);
        for (int i = 0; i < t.childCount(); ++i) visit(*t.GetChild(i));
    };
    for (int i = 0; i < root->childCount(); ++i) {
        auto child = root->GetChild(i);
        if (!child->sceneObject()->name().starts_with(MapLayerNames::TerrainPrefix)) continue;
        // The layer is looked up at the first matching child and then reused, so a map without
        // terrain children does not need the layer to exist.
        if (land < 0) {
            land = Engine::Layers::LayerIndex(MapLayerNames::TerrainLayer);
            if (land < 0) throw std::runtime_error("MapComponent.SetLand: no layer is named \"Land\"");
        }
        visit(*child);
    }
}

}  // namespace Vantor

/*
 * Gives map parts a draw order taken from their place in the hierarchy. AddMap sets the sorting
 * groups and remembers the Living and MapUILayer objects; until it has found them, the per-frame
 * pass and the UI pass do nothing. The groups carry the coarse order, and LateUpdate numbers the
 * active renderers under Living.
 */
#include "battlefield/map/MapSorting2.h"

#include <string>

#include "battlefield/map/MapLayerNames.h"

namespace Vantor {
namespace {

void GiveGroup(Engine::SceneObject& obj, int order) {
    auto g = obj.FindComponent<Engine::SortingGroup>();
    // An existing group is reused, so adding a map again does not stack a second one.
    if (!g) g = obj.AddComponent<Engine::SortingGroup>();
    g->SetSortingLayerName(std::string(MapLayerNames::SortingLayer));
    g->SetSortingOrder(order);
}

bool Alive(const std::shared_ptr<Engine::SceneObject>& o) { return o && o->IsAlive(); }

}  // namespace

void MapSorting2::AddMap(const std::shared_ptr<Engine::SceneObject>& map) {
    if (!Alive(map)) return;
    auto root = map->transform();
    int counter = 1000;
    std::vector<std::shared_ptr<Engine::Transform>> noted;
    for (int i = 0; i < root->childCount(); ++i) {
        auto child = root->GetChild(i);
        auto obj = child->sceneObject();
        const auto& name = obj->name();
        if (name == MapLayerNames::BottomObjectEffectLayer || name == MapLayerNames::TopObjectEffectLayer ||
            name == MapLayerNames::Crumb1) {
            GiveGroup(*obj, counter);
        } else if (name == MapLayerNames::MapUILayer) {
            MapUILayer = obj;
        } else if (name == MapLayerNames::Living) {
            LivingLayer = obj;
            int n = child->childCount();
            for (int k = 0; k < n; ++k) {
                auto lc = child->GetChild(k);
                // Living's children take the numbers after its own. With BottomObjectEffectLayer
                // first at 1000, Living second with three children gives them 1002 to 1004, and
                // the next child of the root stands at 1005.
                GiveGroup(*lc->sceneObject(), counter + k + 1);
                const auto& ln = lc->sceneObject()->name();
                if (ln == MapLayerNames::Bomb || ln == MapLayerNames::OnNpcUnderPlayer || ln == MapLayerNames::UnderNpc)
                    noted.push_back(lc);
            }
            counter += n;
        }
        counter += 1;
    }
    // Moved only after the walk, since reparenting inside it would change the child lists being
    // indexed. The groups keep the orders given above.
    for (auto& t : noted) t->SetParent(root, true);
}

void MapSorting2::LateUpdate() {
    if (!Alive(LivingLayer)) return;
    LivingLayer->FindComponentsBelow<Engine::Renderer>(false, _renders);
    for (size_t i = 0; i < _renders.size(); ++i) {
        _renders[i]->SetSortingLayerName(std::string(MapLayerNames::SortingLayer));
        _renders[i]->SetSortingOrder(1000 + static_cast<int>(i));
    }
    _renders.clear();
}

void MapSorting2::SortMapUILayer() {
    if (!Alive(MapUILayer) || !enabled()) return;
    MapUILayer->FindComponentsBelow<Engine::Renderer>(true, _mapUIRenders);
    for (size_t i = 0; i < _mapUIRenders.size(); ++i) {
        _mapUIRenders[i]->SetSortingLayerName(std::string(MapLayerNames::SortingLayer));
        _mapUIRenders[i]->SetSortingOrder(1500 + static_cast<int>(i));
    }
    _mapUIRenders.clear();
}

void MapSorting2::EnableGroups(bool value) {
    // The search starts from the sorter's own object, so groups elsewhere in the scene are
    // untouched.
    sceneObject()->FindComponentsBelow<Engine::SortingGroup>(true, _groups);
    for (auto& g : _groups) g->SetEnabled(value);
    _groups.clear();
}

}  // namespace Vantor

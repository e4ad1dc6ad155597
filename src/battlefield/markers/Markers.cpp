/*
 * Drives the walk path segments, marker labels, editor camera bounds and the editor's work on
 * destructible objects. Markers look up their label once at Awake or Start; walk points and
 * labelled markers then rewrite its text on Update. The map operations depend on the living-layer
 * object found by FindLiving, which DrawOverlay looks for again whenever it is missing or
 * destroyed.
 */
#include "battlefield/markers/Markers.h"

#include <cmath>

#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapLayerNames.h"
#include "platform/packages/camera2d/NumericBoundaries.h"

namespace Vantor {

void WalkPathPoint::Awake() { text = sceneObject()->FindComponentBelow<Engine::TextLabel>(true); }

void WalkPathPoint::Update() {
    if (!text || !text->IsAlive()) return;
    text->SetText(sceneObject()->name());
    UpdateSegment();
}

void WalkPathPoint::UpdateSegment() {
    if (!nextPoint || !nextPoint->IsAlive()) return;
    auto p = transform()->position();
    auto q = nextPoint->transform()->position();
    if (Line && Line->IsAlive()) {
        const Engine::Color yellow{1, 1, 0, 1};
        Line->SetColors(yellow, yellow);
        Line->SetWidths(0.2f, 0.2f);
        Line->SetPositionCount(2);
        Line->SetPositions({p, q});
    }
    float dx = q.x - p.x, dy = q.y - p.y;
    // Coincident points have no direction, and 0 / 0 below would give NaN.
    if (dx == 0 && dy == 0) {
        k = c = angle = 0;
        return;
    }
    k = dy / dx;
    c = p.y - p.x * k;
    float a = std::atan(k) * 57.29578f;
    // atan covers only -90 to 90 degrees, so a segment running left and up or down is turned by
    // half a circle. From (0, 0) to (-1, 1) the slope is -1 and -45 becomes 135; to (-1, -1), 45
    // becomes -135.
    if (dy > 0 && dx < 0) a += 180;
    else if (dy < 0 && dx < 0) a -= 180;
    angle = a;
    // A vertical segment has an infinite slope, which atan has already turned into 90 or -90. Only
    // then are k and c cleared, so the angle survives.
    if (dx == 0) k = c = 0;
}

// The line object hangs under `from`, but this point holds the renderer, and UpdateSegment places
// its ends once nextPoint is set.
void WalkPathPoint::CreateConnection(const std::shared_ptr<WalkPathPoint>& from, const std::shared_ptr<WalkPathPoint>&) {
    if (!from || !from->IsAlive()) return;
    Line = MarkPointConnection::MakeLine("line", *from->transform());
}

void NpcPlacer::Start() { text = sceneObject()->FindComponentBelow<Engine::TextLabel>(true); }

void LabelledMarker::Awake() { text = sceneObject()->FindComponentBelow<Engine::TextLabel>(true); }

void LabelledMarker::Update() {
    // The text is set on each update, so a renamed object shows its new name.
    if (text && text->IsAlive()) text->SetText(LabelText());
}

std::string LabelledMarker::LabelText() const { return sceneObject()->name(); }

}  // namespace Vantor

void MapEditorCameraSetting::Start() {
    if (!Camera || !Camera->IsAlive()) return;
    auto bounds = Camera->sceneObject()->FindComponent<Engine::Camera2D::NumericBoundaries>();
    auto map = Vantor::MapComponent::First();
    if (!bounds || !map) return;
    bounds->BottomBoundary = 0;
    // The bounds keep 2 units clear of the map's top, left and right edges: a mapH of 1200 gives
    // 12 - 2 = 10. They are read once, so a later change of map size has no effect here.
    bounds->TopBoundary = static_cast<float>(map->mapH / 100 - 2);
    bounds->LeftBoundary = 2;
    bounds->RightBoundary = static_cast<float>(map->mapW / 100 - 2);
}

void MapOperationComponent::Awake() {
    IsLineMode = true;
    FindLiving();
}

// Looks at direct children only and takes the first match; without one, LivingObject stays as it
// was.
void MapOperationComponent::FindLiving() {
    if (!MapObject || !MapObject->IsAlive()) return;
    if (auto t = MapObject->transform(); t)
        for (int i = 0; i < t->childCount(); ++i)
            if (auto c = t->GetChild(i)->sceneObject(); c->name() == Vantor::MapLayerNames::Living) {
                LivingObject = c;
                return;
            }
}

void MapOperationComponent::DrawOverlay() {
    if (!IsLineMode) return;
    if (!LivingObject || !LivingObject->IsAlive()) {
        // This call only searches; drawing starts with the next one.
        FindLiving();
        return;
    }
    for (auto& d : LivingObject->FindComponentsBelow<Vantor::DestructibleObject>(false))
        if (d->enabled()) d->DrawRelationShipLine();
}

void MapOperationComponent::SetSelect(const std::shared_ptr<Vantor::DestructibleObject>& select) {
    // The old selection is cleared before the new one is set, so selecting the same object again
    // leaves it selected. Null just clears.
    if (selectObject && selectObject->IsAlive()) selectObject->IsSelect(false);
    selectObject = select;
    if (selectObject && selectObject->IsAlive()) selectObject->IsSelect(true);
}

std::vector<std::shared_ptr<Vantor::DestructibleObject>> MapOperationComponent::GetDestructibleObjectsByPos(
    Engine::Vector3 pos) const {
    std::vector<std::shared_ptr<Vantor::DestructibleObject>> out;
    if (!LivingObject || !LivingObject->IsAlive()) return out;
    // Overlapping objects are all returned, in search order. Unlike DrawOverlay, this does not
    // look for a missing living object and gives an empty list.
    for (auto& d : LivingObject->FindComponentsBelow<Vantor::DestructibleObject>(false))
        if (d->enabled() && d->InTouchRect(pos)) out.push_back(d);
    return out;
}

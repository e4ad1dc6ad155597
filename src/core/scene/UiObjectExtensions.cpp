/*
 * Converts points between UI and global space and finds where a world point meets the border of an
 * inset area. Object pointers pass through Need before use, and the transform form of RayCast only
 * fetches a position and forwards to the other.
 */
#include "core/scene/UiObjectExtensions.h"

#include "core/scene/MathUtil.h"
#include "core/scene/RectExtensions.h"
#include "platform/engine/NullObjectError.h"

using Engine::UiObject;
using Engine::Vector2;

namespace {
// Throws before the callers assign their out values, so those stay unchanged when the object is
// null.
const UiObject& Need(const UiObject* o) {
    if (!o) throw Engine::NullObjectError();
    return *o;
}
}  // namespace

void UiObjectExtensions::GlobalToLocal(const UiObject* object, float x, float y, Vector2& p) {
    p = Need(object).GlobalToLocal({x, y});
}

void UiObjectExtensions::LocalToGlobal(const UiObject* object, float x, float y, Vector2& p) {
    p = Need(object).LocalToGlobal({x, y});
}

bool UiObjectExtensions::RayCast(const UiObject* object, float margin, Engine::Vector3 worldPosition,
                                 const Engine::Camera* camera, float& x, float& y) {
    const UiObject& o = Need(object);
    // A 200 by 100 object with margin 10 gives the area (10, 10, 180, 80).
    Engine::Rect area(margin, margin, o.width - 2 * margin, o.height - 2 * margin);
    Vector2 p, hit;
    MathUtil::WorldPosToUILocal(worldPosition, &o, camera, p);
    // hit is read only when the ray reports an edge crossing.
    bool pulled = RectExtensions::RayCast(area, p, area.center(), hit);
    Vector2 result = pulled ? hit : p;
    x = result.x;
    y = result.y;
    return pulled;
}

bool UiObjectExtensions::RayCast(const UiObject* object, float margin, const Engine::Transform* transform,
                                 const Engine::Camera* camera, float& x, float& y) {
    if (!transform) throw Engine::NullObjectError();
    return RayCast(object, margin, transform->position(), camera, x, y);
}

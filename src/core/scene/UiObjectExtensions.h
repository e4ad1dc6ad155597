#pragma once
// Helpers on UI toolkit objects: their own conversions with out results, and placing a world
// point on the edge of an object's area. A null object or camera throws
// Engine::NullObjectError.
#include "platform/engine/Camera.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiObject.h"

class UiObjectExtensions {
public:
    static void GlobalToLocal(const Engine::UiObject* object, float x, float y, Engine::Vector2& p);
    static void LocalToGlobal(const Engine::UiObject* object, float x, float y, Engine::Vector2& p);

    // The area is (margin, margin, width - 2 margin, height - 2 margin) in the object's space.
    // A world point whose UI position lies outside it is pulled onto its edge on the line
    // towards its centre: (x, y) is that edge point and the result true. Otherwise (x, y) is
    // the point's own UI position and the result false.
    static bool RayCast(const Engine::UiObject* object, float margin, Engine::Vector3 worldPosition,
                        const Engine::Camera* camera, float& x, float& y);
    // The same with the transform's world position.
    static bool RayCast(const Engine::UiObject* object, float margin, const Engine::Transform* transform,
                        const Engine::Camera* camera, float& x, float& y);
};

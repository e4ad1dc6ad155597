#pragma once
// Conversions between the four coordinate spaces the scripts use, rectangle overlap, nearest
// points and the bounds of an object tree.
//   screen     pixels from the bottom-left corner, y up; z the distance in front of the camera
//   global UI  pixels from the top-left corner, y down: (x, screen height - y)
//   local UI   the space of one UI toolkit object
//   world/node the scene's world space, or the local space of one transform (a node)
// Screen and UI points go to the world at the distance -z of the camera's world position, so a
// camera looking along +z puts them on the plane z = 0. World and node results carry x and y
// with z 0; WorldPosToScreen gives the depth as z. A null camera, node or UI object throws
// Engine::NullObjectError. Main thread only.
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiObject.h"

class MathUtil {
public:
    using Vector2 = Engine::Vector2;
    using Vector3 = Engine::Vector3;
    using Camera = Engine::Camera;
    using Transform = Engine::Transform;
    using UiObject = Engine::UiObject;

    static void ScreenPosToWorld(Vector3 screen, const Camera* camera, Vector3& world);
    // (x, y, depth).
    static void WorldPosToScreen(Vector3 world, const Camera* camera, Vector3& screen);
    static void WorldPosToNode(Vector3 world, const Transform* node, Vector3& local);
    static void NodePosToWorld(Vector3 local, const Transform* node, Vector3& world);
    // (x, screen height - y) both ways; z plays no part.
    static void ScreenPosToGlobalUI(float x, float y, Vector2& ui);
    static void ScreenPosToGlobalUI(float x, float y, float z, Vector2& ui);
    static void GlobalUIPosToScreen(float x, float y, Vector2& p);
    static void GlobalUIPosToWorld(Vector2 ui, const Camera* camera, Vector3& world);
    static void GlobalUIPosToNode(Vector2 ui, const Transform* node, const Camera* camera, Vector3& local);
    static void LocalUIPosToNode(Vector2 uiLocal, const UiObject* uiParent, const Transform* node, const Camera* camera,
                                 Vector3& local);
    static void NodePosToUIGlobal(Vector3 local, const Transform* node, const Camera* camera, Vector2& ui);
    static void NodePosToUILocal(Vector3 local, const UiObject* uiParent, const Transform* node, const Camera* camera,
                                 Vector2& ui);
    static void WorldPosToUILocal(Vector3 world, const UiObject* uiParent, const Camera* camera, Vector2& ui);
    // The UI-space extent of a node-space offset: NodePosToUIGlobal(x, y, z) minus
    // NodePosToUIGlobal(0, 0, z).
    static void NodeToUIScale(Vector3 local, const Transform* node, const Camera* camera, Vector2& size);

    // The world rectangle the camera sees at z = 0, shrunk by `margin` pixels on each side (a
    // negative margin grows it).
    static void ScreenRectInWorld(const Camera* camera, float margin, Engine::Rect& rect);
    static void ScreenRectInWorld(const Camera* camera, float margin, float& x, float& y, float& width, float& height);

    // Strict: rectangles that only touch do not overlap.
    static bool RectOverlaps(const Engine::Rect& a, const Engine::Rect& b);

    // The first of the nearest points; an empty array throws out_of_range.
    static Vector2 GetNearestPoint(const std::vector<Vector2>& points, Vector2 target);
    static Vector3 GetNearestPoint(const std::vector<Vector3>& points, Vector3 target);

    // The bounds of every renderer of the object and below, inactive included.
    static Engine::Bounds ClacBounds(const Engine::SceneObject& object);
    // Widens max and min by the renderers below the transform's children, in order.
    static void RecursionClacBounds(const Transform& transform, Vector3& max, Vector3& min);
    static void ClacCenter(Vector3 max, Vector3 min, Vector3& center);
};

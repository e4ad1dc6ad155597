/*
 * Converts points between the coordinate spaces by chaining a few basic steps, and adds small
 * geometry helpers. The way from UI to a node runs global UI, screen, world, node, and the way
 * back runs in reverse; the y axis is flipped against the current screen height where screen and
 * UI meet. The conversions keep no state, and results go out through reference parameters. Bounds
 * are gathered by a recursive walk that carries one pair of corners through the whole tree.
 */
#include "core/scene/MathUtil.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/NullObjectError.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"

using Engine::Bounds;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

namespace {
// Turns a null pointer into a NullObjectError before it is dereferenced; the reference returned is
// the caller's own object.
template <class T>
const T& Need(const T* p) {
    if (!p) throw Engine::NullObjectError();
    return *p;
}

float ScreenHeight() { return static_cast<float>(Engine::Screen::height()); }

// The depth at which screen points land on z = 0.
float GroundDepth(const Engine::Camera& camera) { return -camera.transform()->position().z; }

Vector3 Flat(Vector3 v) { return {v.x, v.y, 0}; }

bool IsZero(Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Linear scan shared by the 2D and 3D forms. The comparison is strict, so on equal distances the
// earlier point stays: distances 5, 3, 3 give the second point.
template <class V>
V Nearest(const std::vector<V>& points, V target) {
    if (points.empty()) throw std::out_of_range("the point sequence is empty");
    size_t best = 0;
    float bestDistance = V::Distance(points[0], target);
    for (size_t i = 1; i < points.size(); ++i) {
        float d = V::Distance(points[i], target);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return points[best];
}
}  // namespace

void MathUtil::ScreenPosToWorld(Vector3 screen, const Camera* camera, Vector3& world) {
    world = Flat(Need(camera).ScreenToWorldPoint(screen));
}

void MathUtil::WorldPosToScreen(Vector3 world, const Camera* camera, Vector3& screen) {
    screen = Need(camera).WorldToScreenPoint(world);
}

void MathUtil::WorldPosToNode(Vector3 world, const Transform* node, Vector3& local) {
    local = Flat(Need(node).InverseTransformPoint(world));
}

void MathUtil::NodePosToWorld(Vector3 local, const Transform* node, Vector3& world) {
    world = Flat(Need(node).TransformPoint(local));
}

// The flip is its own inverse, which is why GlobalUIPosToScreen uses the same formula: with a
// height of 1080, y 100 becomes 980, and 980 becomes 100 again.
void MathUtil::ScreenPosToGlobalUI(float x, float y, Vector2& ui) { ui = {x, ScreenHeight() - y}; }

void MathUtil::ScreenPosToGlobalUI(float x, float y, float, Vector2& ui) { ScreenPosToGlobalUI(x, y, ui); }

void MathUtil::GlobalUIPosToScreen(float x, float y, Vector2& p) { p = {x, ScreenHeight() - y}; }

void MathUtil::GlobalUIPosToWorld(Vector2 ui, const Camera* camera, Vector3& world) {
    const Camera& c = Need(camera);
    // The flip back to screen space and the depth must both be in place before the camera
    // unprojects the point. A camera at z -10 gives a depth of 10.
    ScreenPosToWorld({ui.x, ScreenHeight() - ui.y, GroundDepth(c)}, &c, world);
}

void MathUtil::GlobalUIPosToNode(Vector2 ui, const Transform* node, const Camera* camera, Vector3& local) {
    // Checked up front so that a null node throws before the camera is used; WorldPosToNode would
    // notice it only at the end.
    Need(node);
    Vector3 world;
    GlobalUIPosToWorld(ui, camera, world);
    WorldPosToNode(world, node, local);
}

void MathUtil::LocalUIPosToNode(Vector2 uiLocal, const UiObject* uiParent, const Transform* node, const Camera* camera,
                                Vector3& local) {
    GlobalUIPosToNode(Need(uiParent).LocalToGlobal(uiLocal), node, camera, local);
}

void MathUtil::NodePosToUIGlobal(Vector3 local, const Transform* node, const Camera* camera, Vector2& ui) {
    Need(camera);
    Vector3 world, screen;
    NodePosToWorld(local, node, world);
    WorldPosToScreen(world, camera, screen);
    // The depth in screen.z is dropped here, so a point behind the camera is not told apart from
    // one in front.
    ui = {screen.x, ScreenHeight() - screen.y};
}

void MathUtil::NodePosToUILocal(Vector3 local, const UiObject* uiParent, const Transform* node, const Camera* camera,
                                Vector2& ui) {
    // The parent is checked before any conversion, so a null one throws without `ui` having been
    // touched.
    const UiObject& parent = Need(uiParent);
    Vector2 global;
    NodePosToUIGlobal(local, node, camera, global);
    ui = parent.GlobalToLocal(global);
}

void MathUtil::WorldPosToUILocal(Vector3 world, const UiObject* uiParent, const Camera* camera, Vector2& ui) {
    const UiObject& parent = Need(uiParent);
    Vector3 screen;
    WorldPosToScreen(world, camera, screen);
    ui = parent.GlobalToLocal({screen.x, ScreenHeight() - screen.y});
}

void MathUtil::NodeToUIScale(Vector3 local, const Transform* node, const Camera* camera, Vector2& size) {
    Vector2 at, origin;
    NodePosToUIGlobal(local, node, camera, at);
    // Both points share local.z, so the node's own position cancels out in the difference. UI y
    // grows downwards, so an offset that moves up on the screen yields a negative size.y.
    NodePosToUIGlobal({0, 0, local.z}, node, camera, origin);
    size = at - origin;
}

void MathUtil::ScreenRectInWorld(const Camera* camera, float margin, Rect& rect) {
    const Camera& c = Need(camera);
    float z = GroundDepth(c);
    Vector3 p1, p2;
    ScreenPosToWorld({margin, margin, z}, &c, p1);
    // The opposite corner, with the margin taken off both sides. On a 1920 by 1080 screen a margin
    // of 10 gives the corners (10, 10) and (1910, 1070).
    ScreenPosToWorld({static_cast<float>(Engine::Screen::width()) - margin, ScreenHeight() - margin, z}, &c, p2);
    rect = Rect::MinMaxRect(p1.x, p1.y, p2.x, p2.y);
}

void MathUtil::ScreenRectInWorld(const Camera* camera, float margin, float& x, float& y, float& width, float& height) {
    Rect r;
    ScreenRectInWorld(camera, margin, r);
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
}

bool MathUtil::RectOverlaps(const Rect& a, const Rect& b) {
    // With a spanning x 0 to 10 and b starting at x 10, `b.x < a.x + a.width` is 10 < 10, so the
    // result is false.
    return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y && b.y < a.y + a.height;
}

Vector2 MathUtil::GetNearestPoint(const std::vector<Vector2>& points, Vector2 target) { return Nearest(points, target); }

Vector3 MathUtil::GetNearestPoint(const std::vector<Vector3>& points, Vector3 target) { return Nearest(points, target); }

Bounds MathUtil::ClacBounds(const Engine::SceneObject& object) {
    Vector3 max, min;
    if (auto r = object.FindComponent<Engine::Renderer>()) {
        Bounds b = r->bounds();
        max = b.max();
        min = b.min();
    }
    // The object's own box, if it has a renderer, is the starting value that the walk over its
    // descendants widens.
    RecursionClacBounds(*object.transform(), max, min);
    Vector3 center;
    ClacCenter(max, min, center);
    // Bounds is given a centre and a full size: corners (0, 0, 0) and (4, 2, 0) give the centre
    // (2, 1, 0) and the size (4, 2, 0).
    return Bounds(center, max - min);
}

void MathUtil::RecursionClacBounds(const Transform& transform, Vector3& max, Vector3& min) {
    for (int i = 0; i < transform.childCount(); ++i) {
        auto child = transform.GetChild(i);
        if (auto r = child->sceneObject()->FindComponent<Engine::Renderer>()) {
            Bounds b = r->bounds();
            // Two zero corners stand for "nothing gathered yet", so the first box replaces them.
            // Without this a lone box from (2, 2, 0) to (4, 4, 0) would be stretched to reach the
            // origin.
            if (IsZero(max) && IsZero(min)) {
                max = b.max();
                min = b.min();
            }
            max = Max(max, b.max());
            min = Min(min, b.min());
        }
        // Runs for children without a renderer too, since renderers may sit deeper below them.
        RecursionClacBounds(*child, max, min);
    }
}

void MathUtil::ClacCenter(Vector3 max, Vector3 min, Vector3& center) { center = (max + min) * 0.5f; }

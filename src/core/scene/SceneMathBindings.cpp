/*
 * Exposes the coordinate, rectangle and matrix helpers to the scripts. MathUtil and MatrixUtils
 * become classes of statics, while the rectangle helpers are also tied to Engine.Rect. The entry
 * function requires the engine's scene bindings before the two local groups, which use its vector,
 * transform and camera types. The lambdas hold no logic of their own: they adapt parameter types,
 * fill in an optional argument or choose an overload.
 */
#include "core/scene/SceneBindings.h"

#include <optional>

#include "core/scene/MathUtil.h"
#include "core/scene/MatrixUtils.h"
#include "core/scene/RectExtensions.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;
using Engine::Camera;
using Engine::Rect;
using Engine::Transform;
using Engine::UiObject;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Cameras, nodes and UI objects are passed on as pointers, so a null one that gets here meets
// MathUtil's own check and throws NullObjectError.
void RegisterMathUtil(LuaEnv& env) {
    using M = MathUtil;
    // The lambdas take plain pointers where MathUtil takes pointers to const. ScreenPosToGlobalUI
    // makes z optional and uses 0 when it is absent, which cannot alter the result because z is
    // ignored. Of the two ScreenRectInWorld forms, the one that fills a Rect is bound here.
    Class<M>(env, "MathUtil")
        .Static("ScreenPosToWorld",
                [](Vector3 screen, Camera* camera, Vector3& world) { M::ScreenPosToWorld(screen, camera, world); })
        .Static("WorldPosToScreen",
                [](Vector3 world, Camera* camera, Vector3& screen) { M::WorldPosToScreen(world, camera, screen); })
        .Static("WorldPosToNode", [](Vector3 world, Transform* node, Vector3& local) { M::WorldPosToNode(world, node, local); })
        .Static("NodePosToWorld", [](Vector3 local, Transform* node, Vector3& world) { M::NodePosToWorld(local, node, world); })
        .Static("ScreenPosToGlobalUI",
                [](float x, float y, std::optional<float> z, Vector2& ui) { M::ScreenPosToGlobalUI(x, y, z.value_or(0), ui); })
        .Static("GlobalUIPosToScreen", &M::GlobalUIPosToScreen)
        .Static("GlobalUIPosToWorld", [](Vector2 ui, Camera* camera, Vector3& world) { M::GlobalUIPosToWorld(ui, camera, world); })
        .Static("GlobalUIPosToNode", [](Vector2 ui, Transform* node, Camera* camera, Vector3& local) {
            M::GlobalUIPosToNode(ui, node, camera, local);
        })
        .Static("LocalUIPosToNode", [](Vector2 ui, UiObject* parent, Transform* node, Camera* camera, Vector3& local) {
            // `parent` is the space the point is given in and `node` the space of the result.
            M::LocalUIPosToNode(ui, parent, node, camera, local);
        })
        .Static("NodePosToUIGlobal", [](Vector3 local, Transform* node, Camera* camera, Vector2& ui) {
            M::NodePosToUIGlobal(local, node, camera, ui);
        })
        .Static("NodePosToUILocal", [](Vector3 local, UiObject* parent, Transform* node, Camera* camera, Vector2& ui) {
            // The opposite direction: the point is given in the space of `node` and the result is
            // in that of `parent`.
            M::NodePosToUILocal(local, parent, node, camera, ui);
        })
        .Static("WorldPosToUILocal", [](Vector3 world, UiObject* parent, Camera* camera, Vector2& ui) {
            M::WorldPosToUILocal(world, parent, camera, ui);
        })
        .Static("NodeToUIScale", [](Vector3 local, Transform* node, Camera* camera, Vector2& size) {
            // The result is a difference, not a position: if the offset lands at UI (300, 200) and
            // the node's origin at (100, 250), size is (200, -50).
            M::NodeToUIScale(local, node, camera, size);
        })
        .Static("ScreenRectInWorld", [](Camera* camera, float margin, Rect& rect) { M::ScreenRectInWorld(camera, margin, rect); })
        .Static("GetNearestPoint",
                [](const std::vector<Vector3>& points, Vector3 target) { return M::GetNearestPoint(points, target); },
                [](const std::vector<Vector2>& points, Vector2 target) { return M::GetNearestPoint(points, target); })
        .Static("ClacBounds", &M::ClacBounds)
        .Static("RecursionClacBounds", [](const Transform& t, Ref<Vector3>& max, Ref<Vector3>& min) {
            // Both corners are read as well as written, hence Ref. A caller that starts with two
            // zero vectors gets the box of the first renderer found as the starting value; other
            // corners are only widened.
            M::RecursionClacBounds(t, max, min);
        })
        .Static("ClacCenter", &M::ClacCenter);
    // Names the same class again, so RectOverlaps joins the statics registered above.
    Class<M>(env, "MathUtil").Static("RectOverlaps", &M::RectOverlaps);
}

void RegisterRectAndMatrix(LuaEnv& env) {
    using RE = RectExtensions;
    // The number of arguments tells the Expand forms apart. For the rectangle (10, 10, 20, 20),
    // Expand(5) gives (5, 5, 30, 30), Expand(5, 0) gives (5, 10, 30, 20) and Expand(1, 2, 3, 4)
    // gives (9, 7, 23, 27).
    Extension<RE, Rect>(env, "RectExtensions", "Engine.Rect")
        .Member("RayCast", &RE::RayCast)
        .Member("Expand", [](const Rect& r, float e) { return RE::Expand(r, e); },
                [](const Rect& r, float h, float v) { return RE::Expand(r, h, v); },
                [](const Rect& r, float l, float rt, float t, float b) { return RE::Expand(r, l, rt, t, b); });
    // Epsilon is a compile-time constant, so it is bound with a getter alone, and on the class
    // rather than on a rectangle.
    Class<RE>(env, "RectExtensions").StaticGetter("Epsilon", &RE::Epsilon);

    // The first four only read the matrix and return a value; Matrix4x4 changes the transform
    // passed as its first argument.
    Class<MatrixUtils>(env, "MatrixUtils")
        .Static("GetScale", &MatrixUtils::GetScale)
        .Static("GetPostion", &MatrixUtils::GetPostion)
        .Static("GetRotation", &MatrixUtils::GetRotation)
        .Static("IsMirrored", &MatrixUtils::IsMirrored)
        .Static("Matrix4x4", &MatrixUtils::Matrix4x4);
}

}  // namespace

void RegisterSceneMathBindings(LuaEnv& env) {
    // Has to come before the two calls below, because the Rect extension refers to Engine.Rect by
    // name.
    Require(env, &RegisterEngineSceneBindings);
    RegisterMathUtil(env);
    RegisterRectAndMatrix(env);
}

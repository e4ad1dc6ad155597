/*
 * Exposes the follow camera, its numeric boundaries and its shake presets to Lua as classes under
 * Engine.Camera2D. The public entry point makes sure the engine's scene types are bound, then
 * registers the three classes in one pass. Most members bind straight to the C++ field or method.
 * Lambdas stand in where a signature has default arguments, is overloaded or needs its type
 * changed for scripts.
 */
#include "platform/packages/camera2d/Camera2DBindings.h"

#include <memory>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/camera2d/NumericBoundaries.h"
#include "platform/packages/camera2d/ShakePreset.h"

namespace Engine::Lua {

namespace {
using C = Camera2D::CameraCore2D;
using TransformPtr = std::shared_ptr<Transform>;

void RegisterCamera(LuaEnv& env) {
    // UpdateCount goes out as a double, which holds whole numbers exactly up to 2^53, so scripts
    // can compare counts for equality.
    Class<C>(env, "Engine.Camera2D.CameraCore2D")
        .Base<Behaviour>()
        .StaticGetter("Instance", &C::Instance)
        .StaticGetter("DeltaTime", &C::DeltaTime)
        .StaticGetter("UpdateCount", [] { return static_cast<double>(C::UpdateCount()); })
        .Getter("GameCamera", &C::GameCamera)
        .Getter("ScreenSizeInWorldCoordinates", &C::ScreenSizeInWorldCoordinates)
        .Getter("StartScreenSizeInWorldCoordinates", &C::StartScreenSizeInWorldCoordinates)
        .Method("ResetStartSize", &C::ResetStartSize)
        .Field("isPause", &C::isPause)
        .Field("SizeMultiple", &C::SizeMultiple)
        .Field("FollowSmoothness", &C::FollowSmoothness)
        .Field("OffsetX", &C::OffsetX)
        .Field("OffsetY", &C::OffsetY)
        .Property("IsManualUpdate", [](const C& c) { return c.UpdateMode == Camera2D::UpdateType::ManualUpdate; },
                  [](C* c, bool manual) {
                      // The two-value enum appears to scripts as a boolean. Setting true stops the
                      // component's own late update from stepping, so a script then has to call
                      // Move. Move does not look at this mode, so calling it while the flag is
                      // false adds a second step to that frame.
                      c->UpdateMode = manual ? Camera2D::UpdateType::ManualUpdate : Camera2D::UpdateType::LateUpdate;
                  })
        .Property("CameraTargetPositionSmoothed", [](const C& c) { return c.CameraTargetPositionSmoothed(); },
                  [](C* c, Vector2 p) { c->SetCameraTargetPositionSmoothed(p); })
        .Getter("HalfHeight", &C::HalfHeight)
        .Method("AddCameraTarget", [](C& c, TransformPtr t) { c.AddCameraTarget(t); },
                [](C& c, TransformPtr t, float h, float v) { c.AddCameraTarget(t, h, v); },
                [](C& c, TransformPtr t, float h, float v, float duration, Vector2 offset) {
                    // The forms differ by argument count: one, three or five after the camera.
                    // Default arguments are not part of a member function pointer, so each form
                    // needs its own lambda.
                    c.AddCameraTarget(t, h, v, duration, offset);
                })
        .Method("RemoveCameraTarget", [](C& c, TransformPtr t) { c.RemoveCameraTarget(t); },
                [](C& c, TransformPtr t, float duration) { c.RemoveCameraTarget(t, duration); })
        .Method("CameraTargetExists", [](C& c, TransformPtr t) { return c.CameraTargetExists(t); })
        .Method("RemoveAllCameraTargets", [](C& c) { c.RemoveAllCameraTargets(); })
        .Getter("CameraTargetCount", [](C& c) { return static_cast<int>(c.CameraTargets().size()); })
        .Method("GetTargetsMidPoint", &C::GetTargetsMidPoint)
        .Method("Move", &C::Move)
        .Method("ResetMovement", &C::ResetMovement)
        .Method("Zoom", &C::Zoom);
    // The camera and the boundaries are components and get this extra registration; the shake
    // preset derives from Object and goes without it.
    RegisterComponentType<C>(env);

    using B = Camera2D::NumericBoundaries;
    // The limits are writable, but the bounded flags are read-only because the camera's move step
    // overwrites them.
    Class<B>(env, "Engine.Camera2D.NumericBoundaries")
        .Base<Behaviour>()
        .Field("UseTopBoundary", &B::UseTopBoundary)
        .Field("TopBoundary", &B::TopBoundary)
        .Field("UseBottomBoundary", &B::UseBottomBoundary)
        .Field("BottomBoundary", &B::BottomBoundary)
        .Field("UseLeftBoundary", &B::UseLeftBoundary)
        .Field("LeftBoundary", &B::LeftBoundary)
        .Field("UseRightBoundary", &B::UseRightBoundary)
        .Field("RightBoundary", &B::RightBoundary)
        .ReadOnlyField("IsCameraPositionTopBounded", &B::IsCameraPositionTopBounded)
        .ReadOnlyField("IsCameraPositionBottomBounded", &B::IsCameraPositionBottomBounded)
        .ReadOnlyField("IsCameraPositionLeftBounded", &B::IsCameraPositionLeftBounded)
        .ReadOnlyField("IsCameraPositionRightBounded", &B::IsCameraPositionRightBounded);
    RegisterComponentType<B>(env);

    using P = Camera2D::ShakePreset;
    // Every field is read-only here, so scripts can read a preset but cannot alter it through this
    // binding.
    Class<P>(env, "Engine.Camera2D.ShakePreset")
        .Base<Object>()
        .ReadOnlyField("Strength", &P::Strength)
        .ReadOnlyField("Duration", &P::Duration)
        .ReadOnlyField("Vibrato", &P::Vibrato)
        .ReadOnlyField("Randomness", &P::Randomness)
        .ReadOnlyField("Smoothness", &P::Smoothness)
        .ReadOnlyField("UseRandomInitialAngle", &P::UseRandomInitialAngle)
        .ReadOnlyField("InitialAngle", &P::InitialAngle)
        .ReadOnlyField("Rotation", &P::Rotation)
        .ReadOnlyField("IgnoreTimeScale", &P::IgnoreTimeScale);
}
}  // namespace

void RegisterCamera2DBindings(LuaEnv& env) {
    // Goes first because the classes below name Behaviour and Object as their bases.
    Require(env, &RegisterEngineSceneBindings);
    RegisterCamera(env);
}

}  // namespace Engine::Lua

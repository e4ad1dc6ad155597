/*
 * Publishes the view components and camera helpers to Lua under fixed names. The entry point makes
 * sure the 2D camera bindings exist, then runs three groups: screen fitting, camera helpers and
 * followers. Within a group each class lists its base, fields and methods, and component classes
 * are also registered as component types. The strings are what scripts refer to, so renaming a C++
 * member leaves scripts working as long as its string stays the same.
 */
#include "presentation/view/ViewBindings.h"

#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/Camera2DBindings.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "presentation/view/CameraAdapter.h"
#include "presentation/view/CameraChangeObject.h"
#include "presentation/view/CameraExtension.h"
#include "presentation/view/CameraRotation.h"
#include "presentation/view/CameraViewExtensions.h"
#include "presentation/view/DynamicResolutionCtrl.h"
#include "presentation/view/EffectFollower.h"
#include "presentation/view/PositionFollower.h"
#include "presentation/view/UIFollower.h"

using namespace Engine::Lua;
using Engine::Camera2D::CameraCore2D;

namespace {

void RegisterCameraAdapter(LuaEnv& env) {
    using CA = Vantor::CameraAdapter;
    // The two static fields are one value shared by all adapters. A script that changes them after
    // a camera was created must call UpdateFov on it for the change to show. FieldOfView is not
    // bound.
    Class<CA>(env, "Vantor.CameraAdapter")
        .Base<Engine::Behaviour>()
        .StaticField("ScreenWidth", &CA::ScreenWidth)
        .StaticField("ScreenHeight", &CA::ScreenHeight)
        .Field("Width", &CA::Width)
        .Field("Height", &CA::Height)
        .Field("lastwidth", &CA::lastwidth)
        .Field("lastheight", &CA::lastheight)
        .Method("UpdateFov", &CA::UpdateFov);
    RegisterComponentType<CA>(env);
}

void RegisterCameraHelpers(LuaEnv& env) {
    using CVE = CameraViewExtensions;
    // The first parameter of each function is the camera, which is what lets it serve as a member
    // of the camera's class.
    Extension<CVE, CameraCore2D>(env, "CameraViewExtensions", "Engine.Camera2D.CameraCore2D")
        .Member("GetViewScale", &CVE::GetViewScale)
        .Member("GetScreenSizeInWorldCoordinates", &CVE::GetScreenSizeInWorldCoordinates)
        .Member("GetStartScreenSizeInWorldCoordinates", &CVE::GetStartScreenSizeInWorldCoordinates)
        .Member("Contains", &CVE::Contains);
    // Both captures throw on a bad rectangle and return a shared_ptr, so the texture lives at
    // least as long as a holder keeps it.
    Extension<CameraExtension, Engine::Camera>(env, "CameraExtension", "Engine.Camera")
        .Member("CaptureCamera", &CameraExtension::CaptureCamera)
        .Member("CaptureCamera2", &CameraExtension::CaptureCamera2);
    // Example takes no camera, so it is bound as a static of the class and not as a camera member.
    Class<CameraExtension>(env, "CameraExtension").Static("Example", &CameraExtension::Example);

    using CR = Vantor::CameraRotation;
    Class<CR>(env, "Vantor.CameraRotation")
        .Base<Engine::Behaviour>()
        .Field("MidPoint", &CR::MidPoint)
        .Field("Rate", &CR::Rate);
    RegisterComponentType<CR>(env);

    using CCO = Vantor::CameraChangeObject;
    // These fields are plain data for scripts; no method is bound because the class has none of
    // its own.
    Class<CCO>(env, "Vantor.CameraChangeObject")
        .Base<Engine::Behaviour>()
        .Field("executeRange", &CCO::executeRange)
        .Field("executeType", &CCO::executeType)
        .Field("xMove", &CCO::xMove)
        .Field("yMove", &CCO::yMove)
        .Field("scale", &CCO::scale)
        .Field("xEnterSpeed", &CCO::xEnterSpeed)
        .Field("xLeaveSpeed", &CCO::xLeaveSpeed)
        .Field("yEnterSpeed", &CCO::yEnterSpeed)
        .Field("yLeaveSpeed", &CCO::yLeaveSpeed)
        .Field("scaleEnterSpeed", &CCO::scaleEnterSpeed)
        .Field("scaleLeaveSpeed", &CCO::scaleLeaveSpeed);
    RegisterComponentType<CCO>(env);

    using DRC = DynamicResolutionCtrl;
    // FrameBufferSize has a getter only, since it is a compile-time constant.
    Class<DRC>(env, "DynamicResolutionCtrl")
        .Base<Engine::Behaviour>()
        .StaticGetter("FrameBufferSize", &DRC::FrameBufferSize)
        .Getter("_frameBuffer", [](const DRC& d) {
            // Copies the deque into a vector, oldest frame first, so the result does not change as
            // later frames arrive. Each read copies up to 400 floats; GetFrameRate avoids that.
            return std::vector<float>(d._frameBuffer().begin(), d._frameBuffer().end());
        })
        .Method("GetFrameRate", &DRC::GetFrameRate);
    RegisterComponentType<DRC>(env);
}

void RegisterFollowers(LuaEnv& env) {
    using PF = Vantor::PositionFollower;
    // AllObjects is bound to LiveObjects, so scripts get a snapshot of live followers and not the
    // weak list itself; changing the snapshot enables or disables nothing. Execute is virtual, so
    // calling it on an EffectFollower runs that class's version.
    Class<PF>(env, "Vantor.PositionFollower")
        .Base<Engine::Behaviour>()
        .StaticGetter("AllObjects", &PF::LiveObjects)
        .Field("offsetX", &PF::offsetX)
        .Field("offsetY", &PF::offsetY)
        .Field("visible", &PF::visible)
        .Method("Execute", &PF::Execute)
        // Weak references: nil once their object is gone.
        .Field("PositionTransform", &PF::PositionTransform)
        .Field("ScaleTransform", &PF::ScaleTransform)
        .Field("RotationTransform", &PF::RotationTransform)
        .Field("mTransform", &PF::mTransform)
        .Field("mSceneNode", &PF::mSceneNode);
    RegisterComponentType<PF>(env);

    using EF = Vantor::EffectFollower;
    // The base must be PositionFollower, whose sources, offsets and visible flag this class shares
    // and which are not repeated here. Follow takes a step even when visible is false, because
    // only Execute tests the flag.
    Class<EF>(env, "Vantor.EffectFollower")
        .Base<PF>()
        .Field("ScaleFollowerCount", &EF::ScaleFollowerCount)
        .Field("DirectionFollowerCount", &EF::DirectionFollowerCount)
        .Field("RotationFollowerCount", &EF::RotationFollowerCount)
        .Field("PositionFollowerCount", &EF::PositionFollowerCount)
        .Method("Follow", &EF::Follow)
        .Field("DirectionTransform", &EF::DirectionTransform)
        .Field("LayerSceneNode", &EF::LayerSceneNode);
    RegisterComponentType<EF>(env);

    using UF = Vantor::UIFollower;
    // All is a snapshot too. DoFollower tests no enabled state, so a direct call also moves a
    // disabled element.
    Class<UF>(env, "Vantor.UIFollower")
        .Base<Engine::Behaviour>()
        .StaticGetter("All", &UF::LiveObjects)
        .Field("keepScale", &UF::keepScale)
        .Field("fixRotation", &UF::fixRotation)
        .Method("DoFollower", &UF::DoFollower)
        .Field("_transform", &UF::_transform)
        .Field("_positionTarget", &UF::_positionTarget);
    RegisterComponentType<UF>(env);
}

}  // namespace

void RegisterViewBindings(LuaEnv& env) {
    // Must come first: the groups below attach to the engine's Camera, CameraCore2D and Behaviour
    // classes.
    Require(env, &RegisterCamera2DBindings);
    RegisterCameraAdapter(env);
    RegisterCameraHelpers(env);
    RegisterFollowers(env);
}

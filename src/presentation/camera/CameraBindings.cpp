/*
 * Makes the camera behaviours usable from Lua scripts. Every class gets a table of script names
 * bound to its members and is then registered as a component type, so a new member reaches scripts
 * only once it is listed here. The quoted names are what scripts write and have to stay even when
 * a C++ member is renamed. RegisterCameraBindings is the way in and requires the framework's own
 * camera bindings ahead of these.
 */
#include "presentation/camera/CameraBindings.h"

#include <string>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/Camera2DBindings.h"
#include "presentation/camera/AnimShake.h"
#include "presentation/camera/CameraBehaviours.h"
#include "presentation/camera/CameraDragAndZoom.h"

using namespace Engine::Lua;
using Engine::Vector2;

namespace {

// Each block keeps the same order: the class table first, then RegisterComponentType for that
// type. The aliases only shorten the member pointers.
void RegisterBehaviours(LuaEnv& env) {
    using Z = VTCameraZoomToFitTargets;
    // SOOrder is bound to the data member SOOrder_, because SOOrder() itself is a virtual getter
    // that returns it; writing the field changes the order value it reports.
    Class<Z>(env, "VTCameraZoomToFitTargets")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return Z::ExtensionName; })
        .Field("SOOrder", &Z::SOOrder_)
        .Field("ZoomOutBorder", &Z::ZoomOutBorder)
        .Field("ZoomOutSmoothness", &Z::ZoomOutSmoothness)
        .Field("MaxZoomOutAmount", &Z::MaxZoomOutAmount)
        .Method("OverrideSize", &Z::OverrideSize)
        .Method("OnReset", &Z::OnReset);
    RegisterComponentType<Z>(env);

    using L = VantorLimitTarget;
    // target is a weak pointer, so assigning it from a script does not keep the transform alive,
    // and AdjustDelta empties it once the camera no longer has that transform among its targets.
    Class<L>(env, "VantorLimitTarget")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return L::ExtensionName; })
        .Field("PDCOrder", &L::PDCOrder_)
        .Field("target", &L::target)
        .Field("LimitTopCameraDistance", &L::LimitTopCameraDistance)
        .Field("MaxTopTargetDistance", &L::MaxTopTargetDistance)
        .Field("LimitBottomCameraDistance", &L::LimitBottomCameraDistance)
        .Field("MaxBottomTargetDistance", &L::MaxBottomTargetDistance)
        .Field("LimitLeftCameraDistance", &L::LimitLeftCameraDistance)
        .Field("MaxLeftTargetDistance", &L::MaxLeftTargetDistance)
        .Field("LimitRightCameraDistance", &L::LimitRightCameraDistance)
        .Field("MaxRightTargetDistance", &L::MaxRightTargetDistance)
        .Method("AdjustDelta", &L::AdjustDelta);
    RegisterComponentType<L>(env);

    using S = CameraSimpleShake;
    // Awake sets both times to 1 and starts playing, so scripts set TotalTime and PeriodTime after
    // that and then call Play. OnShakeCompleted loses its subscribers after each completion and on
    // Stop, so they are added again for every run.
    Class<S>(env, "CameraSimpleShake")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return S::ExtensionName; })
        .StaticField("ChangeBoundary", &S::ChangeBoundary)
        .Field("PDCOrder", &S::PDCOrder_)
        .Event("OnShakeCompleted", &S::OnShakeCompleted)
        .Field("Offset", &S::Offset)
        .Field("TotalTime", &S::TotalTime)
        .Field("PeriodTime", &S::PeriodTime)
        .ReadOnlyField("_isPlaying", &S::_isPlaying)
        .ReadOnlyField("_pastTime", &S::_pastTime)
        .Method("Play", &S::Play)
        .Method("Stop", &S::Stop)
        .Method("AdjustDelta", &S::AdjustDelta);
    RegisterComponentType<S>(env);

    using CZ = CameraZoom;
    // ScreenSize and SizeMultiple are read in Play, so they are set before it; ZoomTime is read
    // while the zoom plays and also acts on one under way.
    Class<CZ>(env, "CameraZoom")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return CZ::ExtensionName; })
        .Field("SOOrder", &CZ::SOOrder_)
        .Field("ZoomTime", &CZ::ZoomTime)
        .Field("ScreenSize", &CZ::ScreenSize)
        .Field("SizeMultiple", &CZ::SizeMultiple)
        .ReadOnlyField("_isPlaying", &CZ::_isPlaying)
        .Method("Play", &CZ::Play)
        .Method("OverrideSize", &CZ::OverrideSize);
    RegisterComponentType<CZ>(env);

    using LA = CameraLookAtTarget;
    // Target and Follow are cleared when a run ends, so scripts set them before each Play;
    // LookAtPos sets Target itself.
    Class<LA>(env, "CameraLookAtTarget")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return LA::ExtensionName; })
        .Field("PrMOrder", &LA::PrMOrder_)
        .Field("MoveTime", &LA::MoveTime)
        .Event("OnCompleted", &LA::OnCompleted)
        .Field("Target", &LA::Target)
        .Field("Follow", &LA::Follow)
        .Field("HorizontalOffset", &LA::HorizontalOffset)
        .ReadOnlyField("_isPlaying", &LA::_isPlaying)
        .Method("Play", &LA::Play)
        .Method("LookAtPos", &LA::LookAtPos)
        .Method("PreMove", &LA::PreMove);
    RegisterComponentType<LA>(env);

    using D = CameraDragAndZoom;
    // CenterPanTargetOnCamera is bound through two lambdas, one without and one with the
    // interpolant, since a plain member pointer carries no default argument and cannot choose
    // between overloads by itself.
    Class<D>(env, "CameraDragAndZoom")
        .Base<Engine::Behaviour>()
        .StaticGetter("ExtensionName", [] { return D::ExtensionName; })
        .Field("PrMOrder", &D::PrMOrder_)
        .Field("AutomaticInputDetection", &D::AutomaticInputDetection)
        .Field("UseMouseInput", &D::UseMouseInput)
        .Field("UseTouchInput", &D::UseTouchInput)
        .Field("DisableOverUGUI", &D::DisableOverUGUI)
        .Field("AllowZoom", &D::AllowZoom)
        .Field("MouseZoomSpeed", &D::MouseZoomSpeed)
        .Field("PinchZoomSpeed", &D::PinchZoomSpeed)
        .Field("ZoomSmoothness", &D::ZoomSmoothness)
        .Field("MaxScreenSize", &D::MaxScreenSize)
        .Field("MinScreenSize", &D::MinScreenSize)
        .Field("SizeMultiple", &D::SizeMultiple)
        .Field("ZoomToInputCenter", &D::ZoomToInputCenter)
        .Field("AllowPan", &D::AllowPan)
        .Field("UsePanByDrag", &D::UsePanByDrag)
        .Field("StopSpeedOnDragStart", &D::StopSpeedOnDragStart)
        .Field("DraggableAreaRect", &D::DraggableAreaRect)
        .Field("DragPanSpeedMultiplier", &D::DragPanSpeedMultiplier)
        .Field("UsePanByMoveToEdges", &D::UsePanByMoveToEdges)
        .Field("EdgesPanSpeed", &D::EdgesPanSpeed)
        .Field("TopPanEdge", &D::TopPanEdge)
        .Field("BottomPanEdge", &D::BottomPanEdge)
        .Field("LeftPanEdge", &D::LeftPanEdge)
        .Field("RightPanEdge", &D::RightPanEdge)
        .Field("allowDrapToZoom", &D::allowDrapToZoom)
        .Field("beginPosX", &D::beginPosX)
        .Field("endPosX", &D::endPosX)
        .Field("speedDrapToZoom", &D::speedDrapToZoom)
        .ReadOnlyField("_onMaxZoom", &D::_onMaxZoom)
        .ReadOnlyField("_onMinZoom", &D::_onMinZoom)
        .ReadOnlyField("IsPanning", &D::IsPanning)
        .ReadOnlyField("IsZooming", &D::IsZooming)
        .Event("OnPanStarted", &D::OnPanStarted)
        .Event("OnPanFinished", &D::OnPanFinished)
        .Method("PreMove", &D::PreMove)
        .Method("SetTouchUI", &D::SetTouchUI)
        .Method("UpdateCurrentFollowSmoothness", &D::UpdateCurrentFollowSmoothness)
        .Method("CenterPanTargetOnCamera", [](D& d) { d.CenterPanTargetOnCamera(); },
                [](D& d, float interpolant) { d.CenterPanTargetOnCamera(interpolant); });
    RegisterComponentType<D>(env);

    using DB = CameraImportentDebug;
    // Plain numbers only. importantHight is spelled as in the C++ member, and scripts have to use
    // that spelling.
    Class<DB>(env, "CameraImportentDebug")
        .Base<Engine::Behaviour>()
        .Field("importantOffX", &DB::importantOffX)
        .Field("importantOffY", &DB::importantOffY)
        .Field("importantWidth", &DB::importantWidth)
        .Field("importantHight", &DB::importantHight);
    RegisterComponentType<DB>(env);
}

void RegisterAnimShake(LuaEnv& env) {
    using A = Vantor::AnimShake;
    // OnShakeCompleted is a single std::function here, not an Event: assigning it replaces the
    // earlier callback, and it stays set from one shake to the next. The lambda picks the
    // preset-name overload of Shake. cd can only be read, as the shake's own code counts with it.
    Class<A>(env, "Vantor.AnimShake")
        .Base<Engine::Behaviour>()
        .Field("OnShakeCompleted", &A::OnShakeCompleted)
        .ReadOnlyField("cd", &A::cd)
        .Method("Shake", [](A& a, std::string name) { a.Shake(name); });
    RegisterComponentType<A>(env);
}

}  // namespace

void RegisterCameraBindings(LuaEnv& env) {
    Require(env, &RegisterCamera2DBindings);
    RegisterBehaviours(env);
    RegisterAnimShake(env);
}

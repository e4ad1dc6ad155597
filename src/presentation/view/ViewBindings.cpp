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

// A weak reference as a script property: nil once its object is gone.
template <class C, class T>
void WeakProperty(Class<C>& cls, const char* name, std::weak_ptr<T> C::*member) {
    cls.Property(
        name,
        [member](const C& c) -> std::shared_ptr<T> {
            auto p = (c.*member).lock();
            return p && p->IsAlive() ? p : nullptr;
        },
        [member](C* c, std::shared_ptr<T> v) { c->*member = v; });
}

void RegisterCameraAdapter(LuaEnv& env) {
    using CA = Vantor::CameraAdapter;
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

template <class C>
void ViewMembers(C& c, bool statics) {
    using CVE = CameraViewExtensions;
    auto put = [&](const char* name, auto... fs) {
        if (statics) c.Static(name, fs...);
        else c.Method(name, fs...);
    };
    put("GetViewScale", &CVE::GetViewScale);
    put("GetScreenSizeInWorldCoordinates", &CVE::GetScreenSizeInWorldCoordinates);
    put("GetStartScreenSizeInWorldCoordinates", &CVE::GetStartScreenSizeInWorldCoordinates);
    put("Contains", &CVE::Contains);
}

template <class C>
void CaptureMembers(C& c, bool statics) {
    auto put = [&](const char* name, auto... fs) {
        if (statics) c.Static(name, fs...);
        else c.Method(name, fs...);
    };
    put("CaptureCamera", &CameraExtension::CaptureCamera);
    put("CaptureCamera2", &CameraExtension::CaptureCamera2);
}

void RegisterCameraHelpers(LuaEnv& env) {
    auto core = Class<CameraCore2D>(env, "Engine.Camera2D.CameraCore2D");
    ViewMembers(core, false);
    auto view = Class<CameraViewExtensions>(env, "CameraViewExtensions");
    ViewMembers(view, true);

    auto camera = Class<Engine::Camera>(env, "Engine.Camera");
    CaptureMembers(camera, false);
    auto capture = Class<CameraExtension>(env, "CameraExtension");
    CaptureMembers(capture, true);
    capture.Static("Example", &CameraExtension::Example);

    using CR = Vantor::CameraRotation;
    Class<CR>(env, "Vantor.CameraRotation")
        .Base<Engine::Behaviour>()
        .Field("MidPoint", &CR::MidPoint)
        .Field("Rate", &CR::Rate);
    RegisterComponentType<CR>(env);

    using CCO = Vantor::CameraChangeObject;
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
    Class<DRC>(env, "DynamicResolutionCtrl")
        .Base<Engine::Behaviour>()
        .StaticGetter("FrameBufferSize", []() { return DRC::FrameBufferSize; })
        .Getter("_frameBuffer", [](const DRC& d) {
            return std::vector<float>(d._frameBuffer().begin(), d._frameBuffer().end());
        })
        .Method("GetFrameRate", &DRC::GetFrameRate);
    RegisterComponentType<DRC>(env);
}

void RegisterFollowers(LuaEnv& env) {
    using PF = Vantor::PositionFollower;
    auto pf = Class<PF>(env, "Vantor.PositionFollower");
    pf.Base<Engine::Behaviour>()
        .StaticGetter("AllObjects", &PF::LiveObjects)
        .Field("offsetX", &PF::offsetX)
        .Field("offsetY", &PF::offsetY)
        .Field("visible", &PF::visible)
        .Method("Execute", &PF::Execute);
    WeakProperty(pf, "PositionTransform", &PF::PositionTransform);
    WeakProperty(pf, "ScaleTransform", &PF::ScaleTransform);
    WeakProperty(pf, "RotationTransform", &PF::RotationTransform);
    WeakProperty(pf, "mTransform", &PF::mTransform);
    WeakProperty(pf, "mSceneNode", &PF::mSceneNode);
    RegisterComponentType<PF>(env);

    using EF = Vantor::EffectFollower;
    auto ef = Class<EF>(env, "Vantor.EffectFollower");
    ef.Base<PF>()
        .Field("ScaleFollowerCount", &EF::ScaleFollowerCount)
        .Field("DirectionFollowerCount", &EF::DirectionFollowerCount)
        .Field("RotationFollowerCount", &EF::RotationFollowerCount)
        .Field("PositionFollowerCount", &EF::PositionFollowerCount)
        .Method("Follow", &EF::Follow);
    WeakProperty(ef, "DirectionTransform", &EF::DirectionTransform);
    WeakProperty(ef, "LayerSceneNode", &EF::LayerSceneNode);
    RegisterComponentType<EF>(env);

    using UF = Vantor::UIFollower;
    auto uf = Class<UF>(env, "Vantor.UIFollower");
    uf.Base<Engine::Behaviour>()
        .StaticGetter("All", &UF::LiveObjects)
        .Field("keepScale", &UF::keepScale)
        .Field("fixRotation", &UF::fixRotation)
        .Method("DoFollower", &UF::DoFollower);
    WeakProperty(uf, "_transform", &UF::_transform);
    WeakProperty(uf, "_positionTarget", &UF::_positionTarget);
    RegisterComponentType<UF>(env);
}

}  // namespace

void RegisterViewBindings(LuaEnv& env) {
    Require(env, &RegisterCamera2DBindings);
    RegisterCameraAdapter(env);
    RegisterCameraHelpers(env);
    RegisterFollowers(env);
}

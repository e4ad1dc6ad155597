/*
 * Exposes the fight's pose type, its transform component and the motion driver to Lua.
 * RegisterMotionBindings is the entry point: it first requires the bindings whose types appear in
 * the signatures here, then registers the component and last the driver. Most entries point
 * straight at members; lambdas stand in where a call is overloaded, takes a reference or needs
 * more than a plain field write.
 */
#include "presentation/motion/MotionBindings.h"

#include <memory>

#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/camera2d/Camera2DBindings.h"
#include "platform/packages/skeletal/SkeletalBindings.h"
#include "presentation/motion/FSTransformComponent.h"
#include "presentation/motion/SmoothMotionDriver.h"

namespace Engine::Lua {
// The specialization has to stand ahead of the first use of the trait for this type, since C++
// does not allow specializing a template after it has been instantiated.
template <>
struct IsValueClass<Quendal::TransformData> : std::true_type {};
}  // namespace Engine::Lua

using namespace Engine::Lua;

namespace {

void RegisterTransformComponent(LuaEnv& env) {
    using D = Quendal::TransformData;
    // Scripts can build a pose empty or from position, rotation and scale. The empty form keeps
    // the struct's default scale of 1, 1, 1, so it does not shrink an object to nothing.
    Class<D>(env, "Quendal.TransformData")
        .Constructor([] { return D{}; },
                     [](Engine::Vector3 p, Engine::Quaternion r, Engine::Vector3 s) { return D{p, r, s}; })
        .Field("position", &D::position)
        .Field("rotation", &D::rotation)
        .Field("scale", &D::scale);

    using C = Quendal::FSTransformComponent;
    // EntityId is read-only here, as the driver looks entries up by it on removal and it must
    // match the id used to register. InterpolatedUpdate has two overloads, and the lambda picks
    // the one that takes its time from the driver. The ring and its indexes are not exposed as
    // fields.
    Class<C>(env, "Quendal.FSTransformComponent")
        .Base<Engine::Behaviour>()
        .StaticField("BuffSize", &C::BuffSize)
        .StaticField("FixedStepTime", &C::FixedStepTime)
        .Field("FollowPosition", &C::FollowPosition)
        .Field("FollowRotation", &C::FollowRotation)
        .Field("FollowDirection", &C::FollowDirection)
        .Field("RotationTransform", &C::RotationTransform)
        .ReadOnlyField("EntityId", &C::EntityId)
        .Method("Setup", &C::Setup)
        .Method("SetTarget", &C::SetTarget)
        .Method("ForceUpdate", &C::ForceUpdate)
        .Method("InterpolatedUpdate", [](C& c) { c.InterpolatedUpdate(); })
        .Getter("HowManyCanRead", &C::HowManyCanRead)
        .Method("NewTransformIndex", &C::NewTransformIndex)
        .Method("NextReadTransformIndex", &C::NextReadTransformIndex);
    RegisterComponentType<C>(env);
}

void RegisterDriver(LuaEnv& env) {
    using M = Vantor::SmoothMotionDriver;
    // Camera2D goes through accessors because setting it also switches the camera to manual
    // update, and reading it yields null once the camera is dead. The time values are read-only,
    // since the driver recomputes them from its own budget. Removal takes a shared pointer from
    // the script and ignores null, because the C++ method wants a reference.
    Class<M>(env, "Vantor.SmoothMotionDriver")
        .Base<Engine::Behaviour>()
        .StaticField("AccelerationThreshold", &M::AccelerationThreshold)
        .StaticField("AccelerationTime", &M::AccelerationTime)
        .Property("Camera2D", [](const M& m) { return m.Camera2D(); },
                  [](M* m, std::shared_ptr<Engine::Camera2D::CameraCore2D> c) { m->SetCamera2D(c); })
        .Field("LuaUpdate", &M::LuaUpdate)
        .Field("LuaFixedUpdate", &M::LuaFixedUpdate)
        .Field("ReceiveArrAccess", &M::ReceiveArrAccess)
        .Field("CameraMargin", &M::CameraMargin)
        .Field("cameraMove", &M::cameraMove)
        .Field("currentUpdateSkeleton", &M::currentUpdateSkeleton)
        .ReadOnlyField("UpdateDeltaTime", &M::UpdateDeltaTime)
        .ReadOnlyField("_fixedUpdateTotalTime", &M::_fixedUpdateTotalTime)
        .ReadOnlyField("_currAcceleration", &M::_currAcceleration)
        .Method("ReadFSTransformData", &M::ReadFSTransformData)
        .Method("UpdateFixedUpdateTime", &M::UpdateFixedUpdateTime)
        .Method("AddFSTransformComponent", &M::AddFSTransformComponent)
        .Method("RemoveFSTransformComponent", [](M& m, const std::shared_ptr<Quendal::FSTransformComponent>& c) {
            if (c) m.RemoveFSTransformComponent(*c);
        })
        .Method("AddManualUpdateSkeletons", &M::AddManualUpdateSkeletons)
        .Method("AddSkeletonsToWaitActive", &M::AddSkeletonsToWaitActive)
        .Method("CheckInCamera", &M::CheckInCamera)
        .Method("AddUIToKeepScale", &M::AddUIToKeepScale)
        .Method("RemoveUIToKeepScale", &M::RemoveUIToKeepScale)
        .Method("Update1", &M::Update1)
        .Method("Update2", &M::Update2);
    RegisterComponentType<M>(env);
}

}  // namespace

// The driver's members use camera, skeleton and shared array types, so those bindings are required
// first.
void RegisterMotionBindings(LuaEnv& env) {
    Require(env, &RegisterCamera2DBindings);
    Require(env, &RegisterSkeletalBindings);
    Require(env, &RegisterSharedArrayBindings);
    RegisterTransformComponent(env);
    RegisterDriver(env);
}

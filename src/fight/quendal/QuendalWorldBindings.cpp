/*
 * Gives Lua access to the 2D physics world: collision records, raycast hits, the pool of hits and
 * Physics2DWorldManager itself. Scripts create a manager or reach the current one through its
 * static instance, and from there get at the world, the bodies, the hit pool and the collision
 * event. The body bindings are required first, because the records and the manager hand bodies and
 * fixtures to scripts.
 */
#include "fight/quendal/QuendalBindings.h"

#include "fight/quendal/FSBodyComponent.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

using HitPool = Physics2D::Common::ObjectPool<QnRaycastHit2D>;

// Registers the small record types before the manager that works with them.
void RegisterManager(LuaEnv& env) {
    Class<QnContactPoint2D>(env, "Quendal.QnContactPoint2D")
        .Field("point", &QnContactPoint2D::point)
        .Field("normal", &QnContactPoint2D::normal);

    // rigidbody is a scene component that the world manager never fills: it reads as nil.
    Class<QnCollision2D>(env, "Quendal.QnCollision2D")
        .Field("contacts", &QnCollision2D::contacts)
        .Field("entityAId", &QnCollision2D::entityAId)
        .Field("entityBId", &QnCollision2D::entityBId)
        .Field("bodyA", &QnCollision2D::bodyA)
        .Field("bodyB", &QnCollision2D::bodyB)
        .Field("fixtureA", &QnCollision2D::fixtureA)
        .Field("fixtureB", &QnCollision2D::fixtureB)
        .Getter("rigidbody", [](QnCollision2D&) { return nullptr; })
        .Field("relativeVelocity", &QnCollision2D::relativeVelocity)
        .Method("GetContactPoint", &QnCollision2D::GetContactPoint)
        .Method("GetContactNormal", &QnCollision2D::GetContactNormal)
        .Method("GetRelativeVelocity", &QnCollision2D::GetRelativeVelocity);

    // Here rigidbody returns the value stored in the hit, unlike the constant nil of
    // QnCollision2D, and transform is produced by TransformAsBehaviour. Both are getters without a
    // setter, so scripts cannot assign them.
    Class<QnRaycastHit2D>(env, "Quendal.QnRaycastHit2D")
        .Field("entityId", &QnRaycastHit2D::entityId)
        .Field("point", &QnRaycastHit2D::point)
        .Field("normal", &QnRaycastHit2D::normal)
        .Field("fixture", &QnRaycastHit2D::fixture)
        .Getter("rigidbody", [](QnRaycastHit2D& h) { return h.rigidbody; })
        .Getter("transform", [](QnRaycastHit2D& h) { return h.TransformAsBehaviour(); })
        .Method("Init", &QnRaycastHit2D::Init)
        .Method("Reset", &QnRaycastHit2D::Reset);

    // The Lua name does not mention the element type, yet it stands for the QnRaycastHit2D pool
    // alone, so a pool of another type would need a different name. It has no constructor: scripts
    // obtain the pool from the manager's raycastHitPool.
    Class<HitPool>(env, "Quendal.Physics2D.Common.ObjectPool")
        .Method("Get", &HitPool::Get)
        .Method("Return", &HitPool::Return);

    using W = Physics2DWorldManager;
    // The manager is held by shared_ptr, so it lives as long as a script or the static instance
    // still refers to it. The constructor lambda only creates the object; assigning instance is a
    // separate step. Gravity, ContinuousPhysics and LockedTimeStep name the same C++ function
    // twice because getter and setter are overloads, with reading first and writing second.
    // raycastHitPool can be read but not replaced.
    Class<W>(env, "Quendal.Physics2DWorldManager")
        .Constructor([]() { return std::make_shared<W>(); })
        .StaticProperty(
            "instance", []() { return W::instance.load(); }, [](std::shared_ptr<W> m) { W::instance.store(std::move(m)); })
        .Field("world", &W::world)
        .Property("Gravity", &W::Gravity, &W::Gravity)
        .Property("ContinuousPhysics", &W::ContinuousPhysics, &W::ContinuousPhysics)
        .Property("LockedTimeStep", &W::LockedTimeStep, &W::LockedTimeStep)
        .Field("StepCount", &W::StepCount)
        .Getter("raycastHitPool", [](W& m) { return m.raycastHitPool; })
        .Field("nearActtackExceptList", &W::nearActtackExceptList)
        .Event("OnCollisionDetected", &W::OnCollisionDetected)
        .Field("CheckCollisionEnabled", &W::CheckCollisionEnabled)
        .Method("Init", &W::Init)
        .Method("UpdateStep", &W::UpdateStep)
        .Method("GetWorld", &W::GetWorld)
        .Method("AddBody", &W::AddBody)
        .Method("ReuseBody", &W::ReuseBody)
        .Method("AddNpc", &W::AddNpc)
        .Method("RemoveBody", &W::RemoveBody)
        .Method("HasBody", &W::HasBody)
        .Method("OnRemoveBody", &W::OnRemoveBody)
        .Method("RemoveEntityByBody", &W::RemoveEntityByBody)
        .Method("RemoveObjectByBody", &W::RemoveObjectByBody)
        .Method("GetEntityId", &W::GetEntityId)
        .Method("GetEntity", &W::GetEntity)
        .Method("GetBody", &W::GetBody)
        .Method("AddFixture", &W::AddFixture)
        .Method("GetFixture", &W::GetFixture)
        .Method("AddSensorStay", &W::AddSensorStay)
        .Method("RemoveSensorStay", &W::RemoveSensorStay)
        .Method("AddCollisionStay", &W::AddCollisionStay)
        .Method("RemoveCollisionStay", &W::RemoveCollisionStay)
        .Method("IsCollisionEnabled", &W::IsCollisionEnabled);
}

}  // namespace

// Entry point for the world classes. The body bindings must come first, since the fields
// registered afterwards expose bodies and fixtures.
void RegisterQuendalWorldBindings(LuaEnv& env) {
    Require(env, &RegisterQuendalBodyBindings);
    RegisterManager(env);
}

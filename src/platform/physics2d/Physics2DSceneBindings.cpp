/*
 * Adds to the 2D bindings what needs the scene types: Behaviour as the base of Collider, the
 * Body2D class with its kinds, and the registration of the colliders and the body as component
 * types. Body properties use the C++ setters, so an invalid mass or a non-finite velocity is
 * rejected for scripts too.
 */
#include "platform/physics2d/Physics2DSceneBindings.h"

#include <stdexcept>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider.h"
#include "platform/physics2d/Body2D.h"

namespace Engine::Lua {

void RegisterPhysics2DSceneBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    // Must run before the Collider line below, which names a class that these bindings have
    // already registered in order to give it a base.
    Require(env, &RegisterPhysics2DBindings);

    Class<Collider>(env, "Engine.Collider").Base<Behaviour>();
    // These numbers must match Body2D::Kind, because bodyType crosses to scripts as a plain
    // integer.
    Enum(env, "Engine.Body2DKind", {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
    Class<Body2D>(env, "Engine.Body2D")
        .Base<Component>()
        .Property("simulated", &Body2D::simulated, &Body2D::SetSimulated)
        .Property("bodyType", [](const Body2D& b) { return static_cast<int>(b.bodyType()); },
                  [](Body2D* b, int kind) {
                      // A cast would accept any integer, so the range is checked first: 2 becomes
                      // Static, while 3 or -1 throws and leaves the body unchanged. A new kind
                      // needs this limit, its message and the enum table above changed together.
                      if (kind < 0 || kind > 2) throw std::invalid_argument("bodyType must be 0, 1 or 2");
                      b->SetBodyType(static_cast<Body2D::Kind>(kind));
                  })
        .Property("useAutoMass", &Body2D::useAutoMass, &Body2D::SetUseAutoMass)
        .Property("mass", &Body2D::mass, &Body2D::SetMass)
        .Property("inertia", &Body2D::inertia, &Body2D::SetInertia)
        .Property("centerOfMass", &Body2D::centerOfMass, &Body2D::SetCenterOfMass)
        .Property("gravityScale", &Body2D::gravityScale, &Body2D::SetGravityScale)
        .Property("drag", &Body2D::drag, &Body2D::SetDrag)
        .Property("angularDrag", &Body2D::angularDrag, &Body2D::SetAngularDrag)
        .Property("fixedRotation", &Body2D::fixedRotation, &Body2D::SetFixedRotation)
        .Property("velocity", &Body2D::velocity, &Body2D::SetVelocity)
        .Property("angularVelocity", &Body2D::angularVelocity, &Body2D::SetAngularVelocity)
        .Getter("position", &Body2D::position)
        .Method("ApplyForce", &Body2D::ApplyForce)
        .Method("ApplyForceAtPoint", &Body2D::ApplyForceAtPoint)
        .Method("ApplyTorque", &Body2D::ApplyTorque)
        .Method("ApplyImpulseAtPoint", &Body2D::ApplyImpulseAtPoint)
        .Method("PutToSleep", &Body2D::PutToSleep)
        .Method("WakeUp", &Body2D::WakeUp)
        .Method("IsAsleep", &Body2D::IsAsleep);

    // The component types come last, once the classes they refer to have been described.
    RegisterComponentType<Collider>(env);
    RegisterComponentType<BoxCollider>(env);
    RegisterComponentType<CircleCollider>(env);
    RegisterComponentType<PolygonCollider>(env);
    RegisterComponentType<Body2D>(env);
}

}  // namespace Engine::Lua

/*
 * Exposes FSBodyComponent to Lua as a class with events, methods and properties. Script calls run
 * straight into the component's own methods, so reading a property such as mass can create the
 * physics body, or throw when there is no world manager. Angles cross this boundary in degrees for
 * rotation, as the component converts them itself.
 */
#include "fight/quendal/FSBodyBindings.h"

#include "fight/quendal/FSBodyComponent.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;

namespace Quendal {

void RegisterFSBodyBindings(LuaEnv& env) {
    // The prerequisites come before the class, which names Engine::Behaviour as its base and
    // passes FP and QnVector2 values.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &RegisterQuendalBindings);
    using C = FSBodyComponent;
    // These numbers must stay in step with InterpolateMode, because the interpolation property
    // casts between the two.
    Enum(env, "Quendal.InterpolateMode", {{"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2}});
    // The properties use lambdas because getter and setter share one overloaded name, so a bare
    // member pointer would not say which is meant. The body getter hands out the stored pointer,
    // which is null before creation; PhysicsBody creates the body when needed. As body has no
    // setter, a script cannot replace it.
    Class<C>(env, "Quendal.FSBodyComponent")
        .Base<Engine::Behaviour>()
        .Event("OnSyncedCollisionEnterEvent", &C::OnSyncedCollisionEnterEvent)
        .Event("OnSyncedCollisionStayEvent", &C::OnSyncedCollisionStayEvent)
        .Event("OnSyncedCollisionExitEvent", &C::OnSyncedCollisionExitEvent)
        .Event("OnSyncedTriggerEnterEvent", &C::OnSyncedTriggerEnterEvent)
        .Event("OnSyncedTriggerStayEvent", &C::OnSyncedTriggerStayEvent)
        .Event("OnSyncedTriggerExitEvent", &C::OnSyncedTriggerExitEvent)
        .Getter("body", [](C& c) { return c.body; })
        .StaticGetter("DELTA_TIME_FACTOR", []() { return C::DELTA_TIME_FACTOR; })
        .Field("mapTransform", &C::mapTransform)
        .Property("interpolation", [](C& c) { return static_cast<int>(c.interpolation); },
                  [](C* c, int mode) {
                      // The range is tested before the cast, since an enum accepts numbers that
                      // name no mode. A script passing 3 gets an error and the old mode stays.
                      if (mode < 0 || mode > 2) throw std::invalid_argument("interpolation must be 0, 1 or 2");
                      // In range, 2 becomes Extrapolate, which Update picks up the next time it
                      // runs.
                      c->interpolation = static_cast<InterpolateMode>(mode);
                  })
        .Method("PhysicsBody", &C::PhysicsBody)
        .Method("OnSyncedCollisionEnter", &C::OnSyncedCollisionEnter)
        .Method("OnSyncedCollisionStay", &C::OnSyncedCollisionStay)
        .Method("OnSyncedCollisionExit", &C::OnSyncedCollisionExit)
        .Method("OnSyncedTriggerEnter", &C::OnSyncedTriggerEnter)
        .Method("OnSyncedTriggerStay", &C::OnSyncedTriggerStay)
        .Method("OnSyncedTriggerExit", &C::OnSyncedTriggerExit)
        .Method("AddForce", &C::AddForce)
        .Method("AddForceAtPosition", &C::AddForceAtPosition)
        .Method("AddTorque", &C::AddTorque)
        .Method("MovePosition", &C::MovePosition)
        .Method("MoveRotation", &C::MoveRotation)
        .Method("GetPointVelocity", &C::GetPointVelocity)
        .Property("mass", [](C& c) { return c.mass(); }, [](C* c, FP v) { c->mass(v); })
        .Property("bodyType", [](C& c) { return c.bodyType(); }, [](C* c, int v) { c->bodyType(v); })
        .Property("inertia", [](C& c) { return c.inertia(); }, [](C* c, FP v) { c->inertia(v); })
        .Property("useAutoMass", [](C& c) { return c.useAutoMass(); }, [](C* c, bool v) { c->useAutoMass(v); })
        .Property("useGravity", [](C& c) { return c.useGravity(); }, [](C* c, bool v) { c->useGravity(v); })
        .Property("GravityScale", [](C& c) { return c.GravityScale(); }, [](C* c, FP v) { c->GravityScale(v); })
        .Property("CollisionCategories", [](C& c) { return c.CollisionCategories(); },
                  [](C* c, int v) { c->CollisionCategories(v); })
        .Property("CollidesWith", [](C& c) { return c.CollidesWith(); }, [](C* c, int v) { c->CollidesWith(v); })
        .Property("drag", [](C& c) { return c.drag(); }, [](C* c, FP v) { c->drag(v); })
        .Property("angularDrag", [](C& c) { return c.angularDrag(); }, [](C* c, FP v) { c->angularDrag(v); })
        .Property("FixedRotation", [](C& c) { return c.FixedRotation(); }, [](C* c, bool v) { c->FixedRotation(v); })
        .Property("position", [](C& c) { return c.position(); }, [](C* c, QnVector2 v) { c->position(v); })
        .Property("rotation", [](C& c) { return c.rotation(); }, [](C* c, FP v) { c->rotation(v); })
        .Property("velocity", [](C& c) { return c.velocity(); }, [](C* c, QnVector2 v) { c->velocity(v); })
        .Property("angularVelocity", [](C& c) { return c.angularVelocity(); },
                  [](C* c, FP v) { c->angularVelocity(v); });
    // Comes last, once the class has its full set of members.
    RegisterComponentType<C>(env);
}

}  // namespace Quendal

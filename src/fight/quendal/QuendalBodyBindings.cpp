/*
 * Exposes the simulation settings, body and fixture definitions, constraints, fixtures, bodies and
 * the world to Lua. The entry function first requires the shape bindings, then adds two enums, the
 * settings and the classes. Scripts fill in a definition, hand it to a world or a body, and get
 * the live object back. Most members are bound straight to the C++ ones; lambdas step in where C++
 * fills a reference parameter, where an argument may be left out, or where nil needs its own
 * answer.
 */
#include "fight/quendal/QuendalBindings.h"

#include <stdexcept>
#include <tuple>

#include "fight/quendal/ConstraintHierarchy2D.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/Settings.h"
#include "fight/quendal/World.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// A getter of a value fixed when the bindings are made.
template <class V>
auto Constant(V v) {
    // The value is captured by copy, so later changes to the source are not seen. Use it only for
    // settings that stay fixed; one that may change needs a lambda that reads it on each call, as
    // UseFPECollisionCategories and SkipSanityChecks have.
    return [v]() { return v; };
}

// Binds Settings as static members, so scripts use them without an instance and a change applies
// to the whole program, not to one world.
void RegisterSettings(LuaEnv& env) {
    using S = Settings;
    // Only VelocityIterations, PositionIterations and ContinuousPhysics can be written. Their
    // getters call load() at each access, so a script sees the current value even after C++ code
    // changes it, and their setters store what they are given without a range check. The others
    // are getters alone. Names must stay as they are spelled here, ToiBaugarte included, because
    // scripts look them up by string.
    Class<S>(env, "Quendal.Settings")
        .StaticProperty(
            "VelocityIterations", [] { return S::VelocityIterations.load(); },
            [](int v) { S::VelocityIterations = v; })
        .StaticProperty(
            "PositionIterations", [] { return S::PositionIterations.load(); },
            [](int v) { S::PositionIterations = v; })
        .StaticProperty(
            "ContinuousPhysics", [] { return S::ContinuousPhysics.load(); },
            [](bool v) { S::ContinuousPhysics = v; })
        .StaticGetter("MaxFloat", Constant(S::MaxFloat))
        .StaticGetter("MaxFP", Constant(S::MaxFP))
        .StaticGetter("Epsilon", Constant(S::Epsilon))
        .StaticGetter("EpsilonSqr", Constant(S::EpsilonSqr))
        .StaticGetter("Pi", Constant(S::Pi))
        .StaticGetter("UseFPECollisionCategories", []() { return S::UseFPECollisionCategories; })
        .StaticGetter("DefaultFixtureCollisionCategories", Constant(S::DefaultFixtureCollisionCategories))
        .StaticGetter("DefaultFixtureCollidesWith", Constant(S::DefaultFixtureCollidesWith))
        .StaticGetter("MaxManifoldPoints", Constant(S::MaxManifoldPoints))
        .StaticGetter("MaxPolygonVertices", Constant(S::MaxPolygonVertices))
        .StaticGetter("MaxSubSteps", Constant(S::MaxSubSteps))
        .StaticGetter("MaxToiContacts", Constant(S::MaxToiContacts))
        .StaticGetter("AABBExtension", Constant(S::AABBExtension))
        .StaticGetter("AABBMultiplier", Constant(S::AABBMultiplier))
        .StaticGetter("LinearSlop", Constant(S::LinearSlop))
        .StaticGetter("AngularSlop", Constant(S::AngularSlop))
        .StaticGetter("PolygonRadius", Constant(S::PolygonRadius))
        .StaticGetter("VelocityThreshold", Constant(S::VelocityThreshold))
        .StaticGetter("MaxLinearCorrection", Constant(S::MaxLinearCorrection))
        .StaticGetter("MaxAngularCorrection", Constant(S::MaxAngularCorrection))
        .StaticGetter("MaxTranslation", Constant(S::MaxTranslation))
        .StaticGetter("MaxTranslationSquared", Constant(S::MaxTranslationSquared))
        .StaticGetter("MaxRotation", Constant(S::MaxRotation))
        .StaticGetter("MaxRotationSquared", Constant(S::MaxRotationSquared))
        .StaticGetter("Baumgarte", Constant(S::Baumgarte))
        .StaticGetter("ToiBaugarte", Constant(S::ToiBaugarte))
        .StaticGetter("TimeToSleep", Constant(S::TimeToSleep))
        .StaticGetter("LinearSleepTolerance", Constant(S::LinearSleepTolerance))
        .StaticGetter("AngularSleepTolerance", Constant(S::AngularSleepTolerance))
        .StaticGetter("SkipSanityChecks", []() { return S::SkipSanityChecks; });
}

// Binds the classes from the definitions up to the world, so that a class comes after those it is
// built from. Body, Fixture and World get no constructor here: a script obtains a body from
// CreateBody and a fixture from CreateFixture, which ties each to its owner.
void RegisterBodies(LuaEnv& env) {
    // A record of starting values, created empty by scripts and then filled in field by field. The
    // same definition can serve for several CreateBody calls, since each call passes on a copy;
    // changing it afterwards does not reach bodies already made through it.
    Class<BodyDef>(env, "Quendal.BodyDef")
        .Constructor([]() { return std::make_shared<BodyDef>(); })
        .Field("Active", &BodyDef::Active)
        .Field("AllowSleep", &BodyDef::AllowSleep)
        .Field("Angle", &BodyDef::Angle)
        .Field("AngularDamping", &BodyDef::AngularDamping)
        .Field("AngularVelocity", &BodyDef::AngularVelocity)
        .Field("Awake", &BodyDef::Awake)
        .Field("BodyType", &BodyDef::BodyType)
        .Field("Bullet", &BodyDef::Bullet)
        .Field("FixedRotation", &BodyDef::FixedRotation)
        .Field("GravityScale", &BodyDef::GravityScale)
        .Field("LinearDamping", &BodyDef::LinearDamping)
        .Field("LinearVelocity", &BodyDef::LinearVelocity)
        .Field("Position", &BodyDef::Position)
        .Field("UserData", &BodyDef::UserData);

    // The counterpart for fixtures, likewise a shared object of plain fields. It carries its own
    // Shape, so the CreateFixture overload that takes a definition needs no separate shape
    // argument.
    Class<FixtureDef>(env, "Quendal.FixtureDef")
        .Constructor([]() { return std::make_shared<FixtureDef>(); })
        .Field("Shape", &FixtureDef::Shape)
        .Field("Friction", &FixtureDef::Friction)
        .Field("Restitution", &FixtureDef::Restitution)
        .Field("Density", &FixtureDef::Density)
        .Field("IsSensor", &FixtureDef::IsSensor)
        .Field("Filter", &FixtureDef::Filter)
        .Field("Path", &FixtureDef::Path)
        .Field("UserData", &FixtureDef::UserData);

    // Bound without a constructor, as the common interface for constraints. PostStep is exposed,
    // so a script can also run a constraint by hand.
    Class<IBodyConstraint>(env, "Quendal.IBodyConstraint").Method("PostStep", &IBodyConstraint::PostStep);
    using Physics2D::ConstraintHierarchy2D;
    // Naming IBodyConstraint as the base lets a script use this constraint where the interface is
    // expected, and is why the interface is bound just before it. The parent, child and offset
    // remain plain fields, so a script can change the link after creating it.
    Class<ConstraintHierarchy2D>(env, "Quendal.Physics2D.ConstraintHierarchy2D")
        .Base<IBodyConstraint>()
        .Constructor([](std::shared_ptr<Body> parent, std::shared_ptr<Body> child, const QnVector2& offset) {
            // The two pointers arrive by value and are moved on, which avoids a further change to
            // their reference counts. They are passed along unchecked, so a script should supply
            // both bodies.
            return std::make_shared<ConstraintHierarchy2D>(std::move(parent), std::move(child), offset);
        })
        .Field("parent", &ConstraintHierarchy2D::parent)
        .Field("child", &ConstraintHierarchy2D::child)
        .Field("childOffset", &ConstraintHierarchy2D::childOffset);

    // Members bound with Field are read and written directly, without a setter, while those bound
    // with Property go through the Fixture functions. The getter and the setter share one name in
    // C++, so Property receives the same name twice and the overload is chosen by signature. Body,
    // Shape and ShapeType have getters only, so a script cannot move a fixture to another body by
    // assignment.
    Class<Fixture>(env, "Quendal.Fixture")
        .Field("Path", &Fixture::Path)
        .Getter("FixtureId", &Fixture::FixtureId)
        .Field("Transform", &Fixture::Transform)
        .Field("scale", &Fixture::scale)
        .Field("isChanged", &Fixture::isChanged)
        .Field("_bodyScale", &Fixture::_bodyScale)
        .Field("UserData", &Fixture::UserData)
        .Getter("Body", &Fixture::Body)
        .Getter("Shape", &Fixture::Shape)
        .Getter("ShapeType", &Fixture::ShapeType)
        .Property("Density", &Fixture::Density, &Fixture::Density)
        .Property("Friction", &Fixture::Friction, &Fixture::Friction)
        .Property("Restitution", &Fixture::Restitution, &Fixture::Restitution)
        .Property("IsSensor", &Fixture::IsSensor, &Fixture::IsSensor)
        .Property("Filter", &Fixture::Filter, &Fixture::Filter)
        .Method("SetFilterMaskBits", &Fixture::SetFilterMaskBits)
        .Method("Refilter", &Fixture::Refilter)
        .Method("IgnoreCollisionWith", &Fixture::IgnoreCollisionWith)
        .Method("RestoreCollisionWith", &Fixture::RestoreCollisionWith)
        .Method("IsFixtureIgnored", &Fixture::IsFixtureIgnored)
        .Method("SetLocalTransform", &Fixture::SetLocalTransform)
        .Method("UpdateTransform", &Fixture::UpdateTransform)
        .Method("TestPoint", &Fixture::TestPoint)
        .Method("RayCast", [](Fixture& f, const RayCastInput& in, std::optional<int> child) {
            // Scripts have no reference parameters, so the output record is created here, filled
            // by the C++ call and returned.
            RayCastOutput out;
            // A missing child index means 0, the first child of the shape; a shape with several
            // children needs the index spelled out. Note the order: C++ takes the output first,
            // whereas scripts pass the input first.
            bool hit = f.RayCast(out, in, child.value_or(0));
            // The hit flag comes first and the record second. The record is returned on a miss as
            // well, so a script must look at the flag before using it.
            return std::tuple(hit, out);
        })
        .Method("GetAABB", [](Fixture& f, std::optional<int> child) {
            AABB box;
            // The box belongs to one child of the shape and not to the fixture as a whole; a
            // missing index again means child 0.
            f.GetAABB(box, child.value_or(0));
            return box;
        })
        .Method("GetMassData", [](Fixture& f) {
            MassData m;
            // The caller gets its own record. Changing it does not alter the fixture.
            f.GetMassData(m);
            return m;
        })
        .Getter("ProxyCount", &Fixture::ProxyCount)
        .Getter("Proxies", &Fixture::Proxies)
        .Method("Dispose", &Fixture::Dispose)
        .Getter("IsDisposed", &Fixture::IsDisposed);

    // Plain fields such as TimeScale and UseAutoMass are written directly, while Position, Angle,
    // Mass and the like go through Body's own setters. Lambdas restore the optional arguments,
    // which a bare member pointer can't offer: FlipX without an argument means true, and so does a
    // missing wake in the force and impulse methods. Force, Torque, FixtureList and World are
    // read-only, so forces are changed through the Apply methods and fixtures through
    // CreateFixture and DestroyFixture.
    Class<Body>(env, "Quendal.Body")
        // Game fields.
        .Property("IgnoreGravity", &Body::IgnoreGravity, &Body::IgnoreGravity)
        .Property("WindScale", &Body::WindScale, &Body::WindScale)
        .Property("GravityScale", &Body::GravityScale, &Body::GravityScale)
        .Property("IsHover", &Body::IsHover, &Body::IsHover)
        .Field("IsBanish", &Body::IsBanish)
        .Field("TimeScale", &Body::TimeScale)
        .Field("UseAutoMass", &Body::UseAutoMass)
        .Field("UserData", &Body::UserData)
        .Property("Scale", &Body::Scale, &Body::Scale)
        .Property("Angle", &Body::Angle, &Body::Angle)
        .Property("Restitution", &Body::Restitution, &Body::Restitution)
        .Property("Friction", &Body::Friction, &Body::Friction)
        .Property("CollisionCategories", &Body::CollisionCategories, &Body::CollisionCategories)
        .Property("CollidesWith", &Body::CollidesWith, &Body::CollidesWith)
        .Property("CollisionGroup", &Body::CollisionGroup, &Body::CollisionGroup)
        .Property("TriggerCollisionCategories", &Body::TriggerCollisionCategories, &Body::TriggerCollisionCategories)
        .Property("TriggerCollidesWith", &Body::TriggerCollidesWith, &Body::TriggerCollidesWith)
        .Property("TriggerCollisionGroup", &Body::TriggerCollisionGroup, &Body::TriggerCollisionGroup)
        .Method("SetPosAngleScale", &Body::SetPosAngleScale)
        .Method("SynchronizeFixture", &Body::SynchronizeFixture)
        .Method("FlipX", [](Body& b, std::optional<bool> isRight) { b.FlipX(isRight.value_or(true)); })
        .Field("bodyConstraints", &Body::bodyConstraints)
        .Method("addBodyConstraint", &Body::addBodyConstraint)
        .Method("removeBodyConstraint", &Body::removeBodyConstraint)
        // Core members.
        .Property("BodyType", &Body::BodyType, &Body::BodyType)
        .Property("Position", &Body::Position, &Body::Position)
        .Property("Rotation", &Body::Rotation, &Body::Rotation)
        .Method("GetPosition", &Body::GetPosition)
        .Method("GetAngle", &Body::GetAngle)
        .Method("GetTransform", &Body::GetTransform)
        .Method("SetTransform", &Body::SetTransform)
        .Property("LinearVelocity", &Body::LinearVelocity, &Body::LinearVelocity)
        .Property("AngularVelocity", &Body::AngularVelocity, &Body::AngularVelocity)
        .Property("LinearDamping", &Body::LinearDamping, &Body::LinearDamping)
        .Property("AngularDamping", &Body::AngularDamping, &Body::AngularDamping)
        .Property("Mass", &Body::Mass, &Body::Mass)
        .Property("Inertia", &Body::Inertia, &Body::Inertia)
        .Method("GetMassData", [](Body& b) {
            MassData m;
            // Fills a local record, as Fixture's GetMassData does. To change the body's mass, a
            // script must pass the edited record back through SetMassData.
            b.GetMassData(m);
            return m;
        })
        .Method("SetMassData", &Body::SetMassData)
        .Method("ResetMassData", &Body::ResetMassData)
        .Method("GetLocalCenter", &Body::GetLocalCenter)
        .Method("GetWorldCenter", &Body::GetWorldCenter)
        .Method("GetWorldPoint", &Body::GetWorldPoint)
        .Method("GetWorldVector", &Body::GetWorldVector)
        .Method("GetLocalPoint", &Body::GetLocalPoint)
        .Method("GetLocalVector", &Body::GetLocalVector)
        .Method("GetLinearVelocityFromWorldPoint", &Body::GetLinearVelocityFromWorldPoint)
        .Method("GetLinearVelocityFromLocalPoint", &Body::GetLinearVelocityFromLocalPoint)
        .Method("GetSweepAlpha", &Body::GetSweepAlpha)
        .Getter("Force", &Body::Force)
        .Getter("Torque", &Body::Torque)
        .Method("ApplyForce", [](Body& b, const QnVector2& f, const QnVector2& p, std::optional<bool> wake) {
            // value_or replaces only an absent argument, so an explicit false still reaches Body
            // as false. The same rule serves the other methods with a wake argument.
            b.ApplyForce(f, p, wake.value_or(true));
        })
        .Method("ApplyForceToCenter",
                [](Body& b, const QnVector2& f, std::optional<bool> wake) { b.ApplyForceToCenter(f, wake.value_or(true)); })
        .Method("ApplyTorque", [](Body& b, FP t, std::optional<bool> wake) { b.ApplyTorque(t, wake.value_or(true)); })
        .Method("ApplyLinearImpulse", [](Body& b, const QnVector2& i, const QnVector2& p, std::optional<bool> wake) {
            // Takes the impulse first and the point second, the same order as ApplyForce; both are
            // QnVector2, so swapping them raises no error.
            b.ApplyLinearImpulse(i, p, wake.value_or(true));
        })
        .Method("ApplyLinearImpulseToCenter", [](Body& b, const QnVector2& i, std::optional<bool> wake) {
            b.ApplyLinearImpulseToCenter(i, wake.value_or(true));
        })
        .Method("ApplyAngularImpulse",
                [](Body& b, FP i, std::optional<bool> wake) { b.ApplyAngularImpulse(i, wake.value_or(true)); })
        .Method("ResetDynamics", &Body::ResetDynamics)
        .Property("IsAwake", &Body::IsAwake, &Body::IsAwake)
        .Property("IsActive", &Body::IsActive, &Body::IsActive)
        .Property("IsBullet", &Body::IsBullet, &Body::IsBullet)
        .Property("IsFixedRotation", &Body::IsFixedRotation, &Body::IsFixedRotation)
        .Property("IsSleepingAllowed", &Body::IsSleepingAllowed, &Body::IsSleepingAllowed)
        .Property("IsSensor", &Body::IsSensor, &Body::IsSensor)
        .Getter("IsDisposed", &Body::IsDisposed)
        .Method("HasFlag", &Body::HasFlag)
        .Method("SetFlag", &Body::SetFlag)
        .Method("UnsetFlag", &Body::UnsetFlag)
        .Method("CreateFixture",
                [](Body& b, const std::shared_ptr<FixtureDef>& def) {
                    // The definition is dereferenced on the next line, so nil has to stop here,
                    // with a message that names the call. CreateBody differs: there nil is
                    // accepted.
                    if (!def) throw std::invalid_argument("CreateFixture: the fixture definition is nil");
                    // Body receives a reference to the script's own definition, not a copy.
                    return b.CreateFixture(*def);
                },
                [](Body& b, const std::shared_ptr<Shape>& shape, std::optional<FP> density) {
                    // The short form for a shape without a definition. A missing density counts as
                    // 1, whereas an explicit 0 is kept, since only an absent value is replaced.
                    return b.CreateFixture(shape, density.value_or(FP::One));
                })
        .Method("DestroyFixture", &Body::DestroyFixture)
        .Getter("FixtureList", &Body::FixtureList)
        .Method("IgnoreCollisionWith", &Body::IgnoreCollisionWith)
        .Method("RestoreCollisionWith", &Body::RestoreCollisionWith)
        .Getter("World", &Body::World)
        .Method("Dispose", &Body::Dispose);

    // CreateBody accepts nil and then uses a default BodyDef, so a script can ask for a plain body
    // without building a definition. When one is given, the conditional expression makes a
    // temporary copy, and that copy is what World sees. BodyList and IsLocked can only be read;
    // bodies come and go through CreateBody and RemoveBody.
    Class<World>(env, "Quendal.World")
        .Property("Gravity", &World::Gravity, &World::Gravity)
        .Field("bodyConstraints", &World::bodyConstraints)
        .Method("CreateBody",
                [](World& w, const std::shared_ptr<BodyDef>& def) { return w.CreateBody(def ? *def : BodyDef()); })
        .Method("RemoveBody", &World::RemoveBody)
        .Getter("BodyList", &World::BodyList)
        .Getter("IsLocked", &World::IsLocked);
}

}  // namespace

// The entry point for this part. Shapes come first because the classes here take or return types
// bound there, such as shapes, transforms, boxes and mass records; the enums follow, before the
// classes whose members use them.
void RegisterQuendalBodyBindings(LuaEnv& env) {
    // Asking for the dependency here means this part can also be registered by itself, without
    // relying on the caller's order.
    Require(env, &RegisterQuendalShapeBindings);
    // The numbers are written out by hand, so they must be kept equal to the C++ enumerators; the
    // compiler does not compare them.
    Enum(env, "Quendal.BodyType", {{"Static", 0}, {"Kinematic", 1}, {"Dynamic", 2}});
    // Each flag is its own bit, so values can be combined: IsAwake with IsActive is 2 + 32 = 34.
    // These are the values for Body's HasFlag, SetFlag and UnsetFlag. A new flag must take the
    // next free power of two, here and in C++ alike.
    Enum(env, "Quendal.BodyFlags",
         {{"Island", 1},
          {"IsAwake", 2},
          {"AutoSleep", 4},
          {"IsBullet", 8},
          {"FixedRotation", 16},
          {"IsActive", 32},
          {"Toi", 64},
          {"IsHover", 128}});
    RegisterSettings(env);
    RegisterBodies(env);
}

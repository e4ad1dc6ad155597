/*
 * Ties a scene object to a body in the physics world. Create turns the object's engine body and
 * colliders into a Quendal body; Update then copies that body's position and angle back to the
 * transform. The accessors reach the body through Live, which rebuilds it when it is missing,
 * disposed or in an old world. Work on the body is done under the world's step lock, so a step on
 * another thread cannot run in between.
 */
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/FSBodyComponent.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "fight/quendal/Fixture.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QnMath.h"
#include "fight/quendal/World.h"
#include "fight/quendal/tools/FSHelper.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Quendal {
namespace {

// Returns an empty lock when there is no body or no world. The mutex is recursive, so a thread
// that already holds it can enter again.
std::unique_lock<std::recursive_mutex> Hold(const std::shared_ptr<Body>& body) {
    if (body)
        if (auto w = body->World()) return w->HoldSteps();
    return {};
}

// Maps by name, not by number, so the two enums may number their kinds differently. Unlisted kinds
// become Dynamic.
BodyType FromEngine(Engine::Body2D::Kind k) {
    switch (k) {
        case Engine::Body2D::Kind::Kinematic: return BodyType::Kinematic;
        case Engine::Body2D::Kind::Static: return BodyType::Static;
        default: return BodyType::Dynamic;
    }
}

}  // namespace

void FSBodyComponent::Start() { Create(); }

// Prefers the current global manager and remembers it weakly, which does not keep it alive. If the
// global is unset, the remembered one is used while it still exists; otherwise the result is null.
std::shared_ptr<Physics2DWorldManager> FSBodyComponent::Manager() {
    if (auto m = Physics2DWorldManager::instance.load()) {
        _manager = m;
        return m;
    }
    return _manager.lock();
}

void FSBodyComponent::Create() {
    auto manager = Manager();
    // Without a world nothing is built and no error is raised. Start can thus run early, and a
    // later PhysicsBody call tries again.
    if (!manager || !manager->world) return;
    auto obj = sceneObject();
    auto t = transform();
    // The engine body's settings are copied into the member definition before it is destroyed. A
    // later Create finds no engine body and reuses the copied values.
    if (auto engineBody = obj->FindComponent<Engine::Body2D>()) {
        _bodyDef.BodyType = FromEngine(engineBody->bodyType());
        _useAutoMass = engineBody->useAutoMass();
        _massData.Mass = FP(engineBody->mass());
        _massData.Inertia = FP(engineBody->inertia());
        _massData.Center = QnVector2(FP(engineBody->centerOfMass().x), FP(engineBody->centerOfMass().y));
        _bodyDef.GravityScale = FP(engineBody->gravityScale());
        _bodyDef.LinearDamping = FP(engineBody->drag());
        _bodyDef.AngularDamping = FP(engineBody->angularDrag());
        Engine::Object::DestroyNow(engineBody);
    }
    Engine::Vector3 p = t->position();
    _bodyDef.Position = QnVector2(FP(p.x), FP(p.y));
    // The transform uses degrees and the solver radians: 90 becomes about 1.5708.
    _bodyDef.Angle = FP(t->eulerAngles().z) * FP::Deg2Rad;
    auto world = manager->world;
    // Held until the end of the function, so no step sees a body with part of its fixtures.
    auto hold = world->HoldSteps();
    auto made = world->CreateBody(_bodyDef);
    made->UseAutoMass = _useAutoMass;
    made->IgnoreGravity(!_useGravity);
    for (auto& c : obj->FindComponents<Engine::Collider>()) {
        if (!c->enabled()) continue;
        FP density(c->density());
        // A polygon may add several fixtures, so the old count marks where this collider's begin.
        // With 2 fixtures before and 3 added, the trigger loop below covers indices 2 to 4.
        size_t before = made->FixtureList().size();
        if (auto box = std::dynamic_pointer_cast<Engine::BoxCollider>(c)) {
            made->CreateFixture(FSHelper::GetBoxShape(box), density);
        } else if (auto circle = std::dynamic_pointer_cast<Engine::CircleCollider>(c)) {
            made->CreateFixture(FSHelper::GetCircleShape(circle), density);
        } else if (auto poly = std::dynamic_pointer_cast<Engine::PolygonCollider>(c)) {
            for (auto& piece : FSHelper::GetPolygonShape(poly)) made->CreateFixture(piece, density);
        }
        if (c->isTrigger())
            for (size_t i = before; i < made->FixtureList().size(); ++i) made->FixtureList()[i]->IsSensor(true);
    }
    // Must follow the fixtures, because Box2D recomputes a body's mass when a fixture with density
    // is added and would overwrite the explicit values.
    if (!_useAutoMass && _bodyDef.BodyType == BodyType::Dynamic && _massData.Mass > FP::Zero)
        made->SetMassData(_massData);
    // Assigned last, so an exception during the build leaves the previous pointer in place.
    body = std::move(made);
}

std::shared_ptr<Body> FSBodyComponent::PhysicsBody() {
    CheckAlive();
    auto manager = Manager();
    if (!manager) return nullptr;
    // The world comparison catches a manager that has replaced its world: a body from the old one
    // is abandoned and a new one made.
    if (!body || body->IsDisposed() || body->World() != manager->world) Create();
    return body;
}

// Turns a missing body into an exception, so the accessors can use a reference without testing it.
// The reference stays valid while the body member keeps its owner.
Body& FSBodyComponent::Live() {
    auto b = PhysicsBody();
    if (!b) throw std::logic_error("FSBodyComponent: no physics body (no world manager)");
    return *b;
}

// Never creates a body; it follows an existing one and returns early if that is inactive or
// belongs to another world.
void FSBodyComponent::Update() {
    if (!body) return;
    // Taken before the first look at the body, so position, angle and velocity come from the same
    // step.
    auto hold = Hold(body);
    if (body->IsDisposed()) {
        // Dropping the pointer makes the next accessor call build a new body.
        body.reset();
        return;
    }
    auto manager = _manager.lock();
    if (!manager || body->World() != manager->world || !body->IsActive()) return;
    auto t = transform();
    Engine::Vector3 s = t->worldScale();
    // A zero or non-finite scale would collapse the shapes, so the body keeps its last scale
    // instead.
    if (s.x != 0 && s.y != 0 && std::isfinite(s.x) && std::isfinite(s.y)) body->Scale(QnVector2(FP(s.x), FP(s.y)));
    QnVector2 bp = body->Position();
    float angle = (body->Rotation() * FP::Rad2Deg).AsFloat();
    float dt = Engine::Time::deltaTime();
    Engine::Vector3 now = t->position();
    // The physics is flat, so the transform keeps its own depth.
    Engine::Vector3 to{bp.x.AsFloat(), bp.y.AsFloat(), now.z};
    float z = angle;
    switch (interpolation) {
        case InterpolateMode::Extrapolate: {
            QnVector2 v = body->LinearVelocity();
            // Looks ahead along the current motion: a velocity of 3 with k = 0.5 places the object
            // 1.5 beyond the body. The body itself is not moved.
            float k = dt * DELTA_TIME_FACTOR;
            to.x += v.x.AsFloat() * k;
            to.y += v.y.AsFloat() * k;
            z += (body->AngularVelocity() * FP::Rad2Deg).AsFloat() * k;
            break;
        }
        case InterpolateMode::Interpolate: {
            // Closes a share of the gap per frame: a frame of 0.02 s gives k = 0.2. From 0.1 s on,
            // k is capped at 1, which lands on the target without overshooting it.
            float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
            to.x = now.x + (to.x - now.x) * k;
            to.y = now.y + (to.y - now.y) * k;
            float from = t->eulerAngles().z;
            // Blends by an angle difference, not a plain subtraction, so turning from 350 to 10
            // degrees covers 20 degrees instead of going back 340.
            z = from + QnMath::DeltaAngle(FP(from), FP(angle)).AsFloat() * k;
            break;
        }
        default:
            // The map offset applies in this mode alone and shifts the drawn position, not the
            // body.
            if (mapTransform && mapTransform->IsAlive()) {
                Engine::Vector3 m = mapTransform->position();
                to.x += m.x;
                to.y += m.y;
            }
    }
    t->SetPosition(to);
    Engine::Vector3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, e.y, z});
}

// The order matters: Live may create the body, and the lock must then be taken on that new body.
// Both locals stay in scope to the end of the function, so a returned value is computed before the
// lock is released. Use it once per function and after any argument checks.
#define FORWARD(expr)             \
    Body& b = Live();             \
    auto hold = Hold(body);       \
    expr

void FSBodyComponent::AddForce(const QnVector2& force) { FORWARD(b.ApplyForceToCenter(force);) }
void FSBodyComponent::AddForceAtPosition(const QnVector2& force, const QnVector2& position) {
    FORWARD(b.ApplyForce(force, position);)
}
void FSBodyComponent::AddTorque(FP torque) { FORWARD(b.ApplyTorque(torque);) }
// Places the body at once, keeping its angle; no velocity is applied.
void FSBodyComponent::MovePosition(const QnVector2& position) { FORWARD(b.SetTransform(position, b.Rotation());) }
void FSBodyComponent::MoveRotation(FP degrees) { FORWARD(b.SetTransform(b.Position(), degrees * FP::Deg2Rad);) }
QnVector2 FSBodyComponent::GetPointVelocity(const QnVector2& p) {
    FORWARD(return b.GetLinearVelocityFromWorldPoint(p);)
}
FP FSBodyComponent::mass() { FORWARD(return b.Mass();) }
void FSBodyComponent::mass(FP v) { FORWARD(b.Mass(v);) }
int FSBodyComponent::bodyType() { FORWARD(return static_cast<int>(b.BodyType());) }
void FSBodyComponent::bodyType(int v) {
    // Checked before FORWARD, so a bad value throws without creating a body.
    if (v < 0 || v > 2) throw std::invalid_argument("bodyType must be 0, 1 or 2");
    FORWARD(b.BodyType(static_cast<BodyType>(v));)
}
FP FSBodyComponent::inertia() { FORWARD(return b.Inertia();) }
void FSBodyComponent::inertia(FP v) { FORWARD(b.Inertia(v);) }
bool FSBodyComponent::useAutoMass() { FORWARD(return b.UseAutoMass;) }
void FSBodyComponent::useAutoMass(bool v) {
    // Stored before FORWARD because Live may run Create, which reads this member.
    _useAutoMass = v;
    // Switching on recomputes the mass from the fixtures; switching off keeps the current mass
    // until one is set.
    FORWARD(b.UseAutoMass = v; if (v) b.ResetMassData();)
}
bool FSBodyComponent::useGravity() { FORWARD(return !b.IgnoreGravity();) }
void FSBodyComponent::useGravity(bool v) {
    // Stored first for the same reason: a body created by this call already gets the new setting.
    _useGravity = v;
    FORWARD(b.IgnoreGravity(!v);)
}
FP FSBodyComponent::GravityScale() { FORWARD(return b.GravityScale();) }
void FSBodyComponent::GravityScale(FP v) { FORWARD(b.GravityScale(v);) }
int FSBodyComponent::CollisionCategories() { FORWARD(return b.CollisionCategories();) }
void FSBodyComponent::CollisionCategories(int v) {
    _collisionCategories = v;
    FORWARD(b.CollisionCategories(v);)
}
int FSBodyComponent::CollidesWith() { FORWARD(return b.CollidesWith();) }
void FSBodyComponent::CollidesWith(int v) {
    _collidesWith = v;
    FORWARD(b.CollidesWith(v);)
}
FP FSBodyComponent::drag() { FORWARD(return b.LinearDamping();) }
void FSBodyComponent::drag(FP v) { FORWARD(b.LinearDamping(v);) }
FP FSBodyComponent::angularDrag() { FORWARD(return b.AngularDamping();) }
void FSBodyComponent::angularDrag(FP v) { FORWARD(b.AngularDamping(v);) }
bool FSBodyComponent::FixedRotation() { FORWARD(return b.IsFixedRotation();) }
void FSBodyComponent::FixedRotation(bool v) { FORWARD(b.IsFixedRotation(v);) }
QnVector2 FSBodyComponent::position() { FORWARD(return b.Position();) }
void FSBodyComponent::position(const QnVector2& v) { FORWARD(b.Position(v);) }
FP FSBodyComponent::rotation() { FORWARD(return b.Rotation() * FP::Rad2Deg;) }
// Degrees come in and radians go to the body; the getter above converts back.
void FSBodyComponent::rotation(FP degrees) { FORWARD(b.Rotation(degrees * FP::Deg2Rad);) }
QnVector2 FSBodyComponent::velocity() { FORWARD(return b.LinearVelocity();) }
void FSBodyComponent::velocity(const QnVector2& v) {
    _velocity = v;
    FORWARD(b.LinearVelocity(v);)
}
FP FSBodyComponent::angularVelocity() { FORWARD(return b.AngularVelocity();) }
void FSBodyComponent::angularVelocity(FP v) {
    _angularVelocity = v;
    FORWARD(b.AngularVelocity(v);)
}

#undef FORWARD

}  // namespace Quendal

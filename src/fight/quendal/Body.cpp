/*
 * Wraps one Box2D body and keeps the game's own settings beside it. While _b is set, state is read
 * from the solver; once it is null, the getters answer from _last, which Snapshot has to fill
 * beforehand. Changes the solver cannot take while the world is deferring are queued through Defer
 * and run again later as ordinary calls. Changes that reset the mass are first computed aside by
 * MassResetHolds, so that they throw before Box2D's assertion could stop the program. Forces are
 * gathered in _force and _torque and the body is listed with the world, while impulses go straight
 * to the solver.
 */
#include "fight/quendal/Body.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"
#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/SolverLinks.h"
#include "fight/quendal/World.h"

namespace Quendal {

using detail::FromB2;
using detail::RequireFinite;
using detail::ToB2;

namespace {

// A solver piece about to be created: its mass data and density.
struct MassPiece {
    // Mass, centre and inertia as the shape's ComputeMass returns them, with the inertia taken
    // about the body origin.
    b2MassData data;
    float density = 0.0f;
};

// b2Body::ResetMassData computed aside, before the solver runs it: whether every value stays
// finite and a rotating dynamic body keeps a positive inertia about its mass centre (the solver
// asserts that). `added` are new pieces, in creation order; `removed` pieces are left out.
bool MassResetHolds(const b2Body* b, b2BodyType type, bool fixedRotation, const std::vector<MassPiece>& added,
                    const std::vector<b2Fixture*>* removed) {
    // Box2D gives static and kinematic bodies no mass, so there is nothing to check for them.
    if (type != b2_dynamicBody) return true;
    // As b2Body::ResetMassData sums: new pieces first (the solver links them in front, the
    // latest first), pieces of density 0 left out.
    float mass = 0.0f, inertia = 0.0f;
    // Until the division below this is a mass-weighted sum of centres, not yet a position.
    b2Vec2 center = b2Vec2_zero;
    auto add = [&](const b2MassData& m) {
        mass += m.mass;
        center += m.mass * m.center;
        inertia += m.I;
    };
    // Float sums depend on their order, so the pieces are added in the solver's order to reach the
    // same result when the inertia is close to zero.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        if (it->density != 0.0f) add(it->data);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0.0f) continue;
        // Pieces in `removed` are still in the solver's list, so they are skipped to get the sum
        // as it will be once they are gone.
        if (removed && std::find(removed->begin(), removed->end(), f) != removed->end()) continue;
        b2MassData m;
        f->GetMassData(&m);
        add(m);
    }
    // A body with only massless pieces has a sum of 0 and must not be divided by it.
    if (mass > 0.0f) center *= 1.0f / mass;
    if (!std::isfinite(mass) || !std::isfinite(inertia) || !center.IsValid()) return false;
    if (inertia > 0.0f && !fixedRotation) {
        // Moves the inertia from the origin to the mass centre. With inertia 5, mass 2 and the
        // centre at (1, 0) this leaves 5 - 2 = 3, which holds; with the centre at (2, 0) it gives
        // 5 - 8 = -3, which does not.
        inertia -= mass * b2Dot(center, center);
        return inertia > 0.0f;
    }
    // With no inertia or a fixed rotation the solver sets the rotational inertia to zero and
    // asserts nothing.
    return true;
}

// Throws std::invalid_argument naming `what` when the reset would not hold.
void RequireMassReset(const b2Body* b, const char* what, b2BodyType type, bool fixedRotation,
                      const std::vector<MassPiece>& added, const std::vector<b2Fixture*>* removed) {
    // Has to run before the solver call it protects, since a reset cannot be undone afterwards.
    if (!MassResetHolds(b, type, fixedRotation, added, removed))
        throw std::invalid_argument(std::string(what) +
                                    ": the body's mass would be out of range or have no positive rotational inertia "
                                    "about its centre (a fixture too large, too dense, or too small for its distance "
                                    "from the body origin)");
}

}  // namespace

Body::~Body() = default;

Body* Body::_fromSolver(b2Body* b) { return SolverLinks::BodyOf(b); }

std::shared_ptr<Quendal::World> Body::World() const {
    // Null once the body has left the solver, even if the world still exists.
    return _world && _b ? _world->weak_from_this().lock() : nullptr;
}

void Body::RequireLive(const char* what) const {
    // A disposed body is a logic_error, while bad values raise invalid_argument, so callers can
    // tell the two apart.
    if (!_b) throw std::logic_error(std::string(what) + ": the body is disposed");
}

bool Body::Locked() const { return _world && _world->_deferring(); }

void Body::Defer(std::function<void(Body&)> op) {
    // The queue holds only a weak reference, so a waiting operation does not keep the body alive.
    // It is skipped if the body was disposed in the meantime. _world is used without a check, so
    // callers test Locked() first.
    std::weak_ptr<Body> weak = weak_from_this();
    _world->_defer([weak, op = std::move(op)] {
        if (auto b = weak.lock(); b && !b->IsDisposed()) op(*b);
    });
}

void Body::Snapshot() {
    // Copies from the solver and therefore must run before _b is cleared. On a body that is
    // already disposed it keeps the earlier copy.
    if (!_b) return;
    _last.type = static_cast<Quendal::BodyType>(_b->GetType());
    _last.xf = FromB2(_b->GetTransform());
    _last.linearVelocity = FromB2(_b->GetLinearVelocity());
    _last.angularVelocity = FP(_b->GetAngularVelocity());
    _last.localCenter = FromB2(_b->GetLocalCenter());
    _last.worldCenter = FromB2(_b->GetWorldCenter());
    _last.mass = FP(_b->GetMass());
    _last.inertia = FP(_b->GetInertia());
    _last.awake = _b->IsAwake();
    _last.active = _b->IsEnabled();
    _last.bullet = _b->IsBullet();
    _last.fixedRotation = _b->IsFixedRotation();
    _last.sleepingAllowed = _b->IsSleepingAllowed();
}

void Body::ApplySolverParameters() {
    if (!_b) return;
    // A hover body is not integrated: no gravity and no damping reach the solver.
    bool noGravity = _isHover || _ignoreGravity;
    // The solver's values are derived anew from the stored fields each time, so the settings
    // survive a toggle: with a gravity scale of 2, hovering sends 0 and ending the hover sends 2
    // again.
    _b->SetGravityScale(noGravity ? 0.0f : _gravityScale._floatValue);
    _b->SetLinearDamping(_isHover ? 0.0f : _linearDamping._floatValue);
    _b->SetAngularDamping(_isHover ? 0.0f : _angularDamping._floatValue);
}

// ---- game fields

void Body::IgnoreGravity(bool value) {
    _ignoreGravity = value;
    ApplySolverParameters();
}

void Body::WindScale(FP value) {
    RequireFinite(value, "WindScale");
    // Only stored here; Box2D has no wind setting to pass it to.
    _windScale = value;
}

void Body::GravityScale(FP value) {
    RequireFinite(value, "GravityScale");
    _gravityScale = value;
    ApplySolverParameters();
}

void Body::IsHover(bool value) {
    _isHover = value;
    ApplySolverParameters();
}

// Negative components are allowed and mirror the shapes. Zero is refused because it would flatten
// them.
void Body::Scale(const QnVector2& value) {
    RequireFinite(value, "scale");
    if (value.x._floatValue == 0.0f || value.y._floatValue == 0.0f)
        throw std::invalid_argument("a scale component must not be 0");
    if (value == _scale) return;
    QnVector2 old = _scale;
    _scale = value;
    if (Locked()) {
        // The new scale is readable at once, but the fixtures follow only when the queue runs.
        Defer([](Body& b) { b.SynchronizeFixture(); });
        return;
    }
    try {
        RebuildFixtures();
    } catch (...) {
        // The rebuild may fail after some fixtures have already changed. Rebuilding all of them
        // with the old scale brings them back into step before the error leaves.
        _scale = old;
        RebuildFixtures();
        throw;
    }
    ResyncBroadPhase();
}

FP Body::Angle() const { return Rotation() * FP::Rad2Deg; }

// Degrees outside, radians inside: 90 is passed on as about 1.5708. An unchanged angle returns
// early and spares the solver a transform update.
void Body::Angle(FP degrees) {
    RequireFinite(degrees, "angle");
    FP radians = degrees * FP::Deg2Rad;
    if (radians == Rotation()) return;
    SetTransform(Position(), radians);
}

// Reaches the fixtures that exist now. A fixture created later takes its restitution, friction,
// filter and sensor flag from its FixtureDef, not from the body.
void Body::Restitution(FP value) {
    RequireFinite(value, "restitution");
    _restitution = value;
    for (auto& f : _fixtures) f->Restitution(value);
}

void Body::Friction(FP value) {
    RequireFinite(value, "friction");
    if (value._floatValue < 0.0f) throw std::invalid_argument("friction must not be negative");
    _friction = value;
    for (auto& f : _fixtures) f->Friction(value);
}

// Solid and sensor fixtures have separate filter settings on the body, and `sensors` selects which
// kind is touched. All three values are written together, so the setters below pass the two
// unchanged ones along with the new one.
void Body::ApplyFilter(bool sensors, int categories, int mask, int16_t group) {
    for (auto& f : _fixtures) {
        if (f->IsSensor() != sensors) continue;
        f->_filter.CategoryBits = categories;
        f->_filter.MaskBits = mask;
        f->_filter.GroupIndex = group;
        f->Refilter();
    }
}

void Body::CollisionCategories(int value) {
    _collisionCategories = value;
    ApplyFilter(false, _collisionCategories, _collidesWith, _collisionGroup);
}
void Body::CollidesWith(int value) {
    _collidesWith = value;
    ApplyFilter(false, _collisionCategories, _collidesWith, _collisionGroup);
}
void Body::CollisionGroup(int16_t value) {
    _collisionGroup = value;
    ApplyFilter(false, _collisionCategories, _collidesWith, _collisionGroup);
}
void Body::TriggerCollisionCategories(int value) {
    _triggerCollisionCategories = value;
    ApplyFilter(true, _triggerCollisionCategories, _triggerCollidesWith, _triggerCollisionGroup);
}
void Body::TriggerCollidesWith(int value) {
    _triggerCollidesWith = value;
    ApplyFilter(true, _triggerCollisionCategories, _triggerCollidesWith, _triggerCollisionGroup);
}
void Body::TriggerCollisionGroup(int16_t value) {
    _triggerCollisionGroup = value;
    ApplyFilter(true, _triggerCollisionCategories, _triggerCollidesWith, _triggerCollisionGroup);
}

void Body::SetPosAngleScale(const QnVector2& position, FP angle, const QnVector2& scale) {
    // During a step the call is dropped, not queued, and no argument is checked.
    if (Locked()) return;
    RequireLive("SetPosAngleScale");
    RequireFinite(position, "position");
    RequireFinite(angle, "angle");
    RequireFinite(scale, "scale");
    if (scale.x._floatValue == 0.0f || scale.y._floatValue == 0.0f)
        throw std::invalid_argument("a scale component must not be 0");
    _b->SetTransform(ToB2(position), angle._floatValue);  // transform and sweep at once
    QnVector2 old = _scale;
    _scale = scale;
    try {
        SynchronizeFixture();
    } catch (...) {
        // SynchronizeFixture reads _scale, so the old value has to be back in place before the
        // second call.
        _scale = old;
        SynchronizeFixture();
        throw;
    }
}

// Each fixture applies the body's current _scale to its own shape, so _scale must be set before
// this runs.
void Body::RebuildFixtures() {
    for (auto& f : _fixtures) f->UpdateTransform();
}

void Body::ResyncBroadPhase() {
    if (!_b) return;
    if (Locked()) {
        Defer([](Body& b) { b.ResyncBroadPhase(); });
        return;
    }
    // Setting the transform to its present value moves nothing, but makes Box2D recompute the
    // bounding boxes of the fixtures. Without it the broad phase would keep the boxes of the old
    // geometry.
    _b->SetTransform(_b->GetPosition(), _b->GetAngle());
    // A new scale changes areas and so the mass. Without UseAutoMass the body keeps the mass it
    // had.
    if (UseAutoMass && _b->GetType() == b2_dynamicBody) {
        RequireMassReset(_b, "UseAutoMass", _b->GetType(), _b->IsFixedRotation(), {}, nullptr);
        _b->ResetMassData();
    }
}

void Body::SynchronizeFixture() {
    if (Locked()) {
        Defer([](Body& b) { b.SynchronizeFixture(); });
        return;
    }
    // The geometry comes first, because the resync computes boxes and mass from it.
    RebuildFixtures();
    ResyncBroadPhase();
}

void Body::FlipX(bool isRight) {
    // Taking the absolute value first makes the result depend on isRight alone: a scale of -1.5
    // becomes 1.5 for true and stays -1.5 for false. In the second case Scale sees no change and
    // returns.
    FP x = FP::Abs(_scale.x);
    Scale(QnVector2(isRight ? x : -x, _scale.y));
}

void Body::addBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint) {
    bodyConstraints.push_back(constraint);
}

void Body::removeBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint) {
    // Compares pointers and removes the first match only, so a constraint added twice has to be
    // removed twice. One that is not in the list is ignored.
    auto it = std::find(bodyConstraints.begin(), bodyConstraints.end(), constraint);
    if (it != bodyConstraints.end()) bodyConstraints.erase(it);
}

// ---- core members

Quendal::BodyType Body::BodyType() const {
    return _b ? static_cast<Quendal::BodyType>(_b->GetType()) : _last.type;
}

void Body::BodyType(Quendal::BodyType type) {
    RequireLive("BodyType");
    int t = static_cast<int>(type);
    // Box2D numbers static, kinematic and dynamic as 0, 1 and 2, which is what makes the casts
    // between the two enums valid.
    if (t < 0 || t > 2) throw std::invalid_argument("unknown body type");
    if (Locked()) {
        Defer([type](Body& b) { b.BodyType(type); });
        return;
    }
    // The solver returns early for an unchanged type and resets no mass, so the check is needed
    // only for a real change.
    if (static_cast<b2BodyType>(t) != _b->GetType())
        RequireMassReset(_b, "BodyType", static_cast<b2BodyType>(t), _b->IsFixedRotation(), {}, nullptr);
    _b->SetType(static_cast<b2BodyType>(t));
    ApplySolverParameters();
}

Quendal::Transform Body::GetTransform() const { return _b ? FromB2(_b->GetTransform()) : _last.xf; }

QnVector2 Body::Position() const { return _b ? FromB2(_b->GetPosition()) : _last.xf.p; }

void Body::Position(const QnVector2& value) { SetTransform(value, Rotation()); }

// The snapshot keeps a sine and a cosine, so whole turns are lost after disposal: 7 radians can no
// longer be told from about 0.717.
FP Body::Rotation() const { return _b ? FP(_b->GetAngle()) : _last.xf.q.GetAngle(); }

void Body::Rotation(FP radians) { SetTransform(Position(), radians); }

void Body::SetTransform(const QnVector2& position, FP angle) {
    RequireFinite(position, "position");
    RequireFinite(angle, "angle");
    // Values and liveness are checked before the call may be queued, so the caller gets the error
    // at once and not from the queue later.
    RequireLive("SetTransform");
    if (Locked()) {
        Defer([position, angle](Body& b) { b.SetTransform(position, angle); });
        return;
    }
    _b->SetTransform(ToB2(position), angle._floatValue);
}

QnVector2 Body::LinearVelocity() const { return _b ? FromB2(_b->GetLinearVelocity()) : _last.linearVelocity; }

void Body::LinearVelocity(const QnVector2& value) {
    RequireFinite(value, "linear velocity");
    // A disposed body still accepts a velocity and stores it in the snapshot, so that the getter
    // returns what was set.
    if (!_b) {
        _last.linearVelocity = value;
        return;
    }
    _b->SetLinearVelocity(ToB2(value));
}

FP Body::AngularVelocity() const { return _b ? FP(_b->GetAngularVelocity()) : _last.angularVelocity; }

void Body::AngularVelocity(FP value) {
    RequireFinite(value, "angular velocity");
    if (!_b) {
        _last.angularVelocity = value;
        return;
    }
    _b->SetAngularVelocity(value._floatValue);
}

void Body::LinearDamping(FP value) {
    RequireFinite(value, "linear damping");
    if (value._floatValue < 0.0f) throw std::invalid_argument("linear damping must not be negative");
    // The stored value is what the game reads; while the body hovers the solver keeps 0.
    _linearDamping = value;
    ApplySolverParameters();
}

void Body::AngularDamping(FP value) {
    RequireFinite(value, "angular damping");
    if (value._floatValue < 0.0f) throw std::invalid_argument("angular damping must not be negative");
    _angularDamping = value;
    ApplySolverParameters();
}

FP Body::Mass() const { return _b ? FP(_b->GetMass()) : _last.mass; }

void Body::Mass(FP value) {
    // Reads the full set, replaces one value and writes it back, so centre and inertia stay as
    // they were. On a disposed body the write throws, although the read works.
    MassData data;
    GetMassData(data);
    data.Mass = value;
    SetMassData(data);
}

FP Body::Inertia() const { return _b ? FP(_b->GetInertia()) : _last.inertia; }

void Body::Inertia(FP value) {
    MassData data;
    GetMassData(data);
    data.Inertia = value;
    SetMassData(data);
}

void Body::GetMassData(MassData& data) const {
    if (_b) {
        b2MassData m;
        _b->GetMassData(&m);
        data.Mass = FP(m.mass);
        data.Center = FromB2(m.center);
        data.Inertia = FP(m.I);
        return;
    }
    data.Mass = _last.mass;
    data.Center = _last.localCenter;
    data.Inertia = _last.inertia;
}

// Replaces the mass computed from the fixtures until the next reset. Box2D ignores the call for
// bodies that are not dynamic.
void Body::SetMassData(const MassData& data) {
    RequireLive("SetMassData");
    RequireFinite(data.Mass, "mass");
    RequireFinite(data.Center, "mass centre");
    RequireFinite(data.Inertia, "inertia");
    if (data.Mass._floatValue < 0.0f) throw std::invalid_argument("mass must not be negative");
    if (data.Inertia._floatValue < 0.0f) throw std::invalid_argument("inertia must not be negative");
    // The solver takes the inertia about the body origin; about the centre it must stay positive.
    float mass = data.Mass._floatValue > 0.0f ? data.Mass._floatValue : 1.0f;
    b2Vec2 c = ToB2(data.Center);
    // An inertia of 0 is accepted and leaves the body without rotational inertia. The comparison
    // is negated so that a NaN from overflowing products is refused as well.
    if (data.Inertia._floatValue > 0.0f && !_b->IsFixedRotation() && _b->GetType() == b2_dynamicBody &&
        !(data.Inertia._floatValue - mass * b2Dot(c, c) > 0.0f))
        throw std::invalid_argument("inertia is too small for the mass centre's distance from the body origin");
    if (Locked()) {
        // The data is copied into the queue, and the checks run again there against the body's
        // state at that time.
        Defer([data](Body& b) { b.SetMassData(data); });
        return;
    }
    b2MassData m;
    m.mass = data.Mass._floatValue;
    m.center = c;
    m.I = data.Inertia._floatValue;
    _b->SetMassData(&m);
}

void Body::ResetMassData() {
    RequireLive("ResetMassData");
    if (Locked()) {
        Defer([](Body& b) { b.ResetMassData(); });
        return;
    }
    // Drops values set through SetMassData and sums the fixtures again, so the sum is tested
    // first.
    RequireMassReset(_b, "ResetMassData", _b->GetType(), _b->IsFixedRotation(), {}, nullptr);
    _b->ResetMassData();
}

QnVector2 Body::GetLocalCenter() const { return _b ? FromB2(_b->GetLocalCenter()) : _last.localCenter; }
QnVector2 Body::GetWorldCenter() const { return _b ? FromB2(_b->GetWorldCenter()) : _last.worldCenter; }
// These four go through GetTransform and therefore also work on a disposed body. Points are
// rotated and moved, vectors only rotated.
QnVector2 Body::GetWorldPoint(const QnVector2& p) const { return MathUtils::Mul(GetTransform(), p); }
QnVector2 Body::GetWorldVector(const QnVector2& v) const { return MathUtils::Mul(GetTransform().q, v); }
QnVector2 Body::GetLocalPoint(const QnVector2& p) const { return MathUtils::MulT(GetTransform(), p); }
QnVector2 Body::GetLocalVector(const QnVector2& v) const { return MathUtils::MulT(GetTransform().q, v); }

QnVector2 Body::GetLinearVelocityFromWorldPoint(const QnVector2& worldPoint) const {
    // The linear velocity belongs to the mass centre, so the offset is measured from there and not
    // from Position(). At an angular velocity of 2, a point one unit to the right of the centre
    // gains 2 upwards.
    return LinearVelocity() + MathUtils::Cross(AngularVelocity(), worldPoint - GetWorldCenter());
}

QnVector2 Body::GetLinearVelocityFromLocalPoint(const QnVector2& localPoint) const {
    return GetLinearVelocityFromWorldPoint(GetWorldPoint(localPoint));
}

void Body::ApplyForce(const QnVector2& force, const QnVector2& point, bool wake) {
    RequireFinite(force, "force");
    RequireFinite(point, "point");
    // Finite values are required even here, but a force on a disposed or non-dynamic body is
    // silently ignored.
    if (!_b || _b->GetType() != b2_dynamicBody) return;
    if (wake) _b->SetAwake(true);
    // Without `wake` a sleeping body takes no force, and nothing is kept for later.
    if (!_b->IsAwake()) return;
    _force += force;
    // Off-centre forces also turn the body: a force of (0, 3) applied one unit to the right of the
    // centre adds a torque of 3.
    _torque += MathUtils::Cross(point - GetWorldCenter(), force);
    // The sums stay in this object, so the world has to know which bodies carry some.
    _world->_listForce(*this);
}

void Body::ApplyForceToCenter(const QnVector2& force, bool wake) {
    RequireFinite(force, "force");
    if (!_b || _b->GetType() != b2_dynamicBody) return;
    if (wake) _b->SetAwake(true);
    if (!_b->IsAwake()) return;
    // A force through the centre has no lever arm and adds no torque.
    _force += force;
    _world->_listForce(*this);
}

void Body::ApplyTorque(FP torque, bool wake) {
    RequireFinite(torque, "torque");
    if (!_b || _b->GetType() != b2_dynamicBody) return;
    if (wake) _b->SetAwake(true);
    if (!_b->IsAwake()) return;
    _torque += torque;
    _world->_listForce(*this);
}

void Body::ApplyLinearImpulse(const QnVector2& impulse, const QnVector2& point, bool wake) {
    RequireFinite(impulse, "impulse");
    RequireFinite(point, "point");
    // An impulse changes the velocity at once and needs no list in the world. Box2D itself ignores
    // it for non-dynamic bodies and for sleeping ones when `wake` is false.
    if (_b) _b->ApplyLinearImpulse(ToB2(impulse), ToB2(point), wake);
}

void Body::ApplyLinearImpulseToCenter(const QnVector2& impulse, bool wake) {
    RequireFinite(impulse, "impulse");
    if (_b) _b->ApplyLinearImpulseToCenter(ToB2(impulse), wake);
}

void Body::ApplyAngularImpulse(FP impulse, bool wake) {
    RequireFinite(impulse, "impulse");
    if (_b) _b->ApplyAngularImpulse(impulse._floatValue, wake);
}

void Body::ResetDynamics() {
    // Forces gathered but not yet applied are dropped too, or they would set the body moving
    // again.
    _force = QnVector2::zero;
    _torque = FP::Zero;
    if (_b) {
        _b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        _b->SetAngularVelocity(0.0f);
    } else {
        _last.linearVelocity = QnVector2::zero;
        _last.angularVelocity = FP::Zero;
    }
}

bool Body::IsAwake() const { return _b ? _b->IsAwake() : _last.awake; }
void Body::IsAwake(bool value) {
    if (_b) _b->SetAwake(value);
}

bool Body::IsActive() const { return _b ? _b->IsEnabled() : _last.active; }
void Body::IsActive(bool value) {
    // Enabling and disabling adds or removes broad-phase entries, which Box2D forbids during a
    // step, so unlike the plain flags this one may be queued.
    RequireLive("IsActive");
    if (Locked()) {
        Defer([value](Body& b) { b.IsActive(value); });
        return;
    }
    _b->SetEnabled(value);
}

bool Body::IsBullet() const { return _b ? _b->IsBullet() : _last.bullet; }
void Body::IsBullet(bool value) {
    if (_b) _b->SetBullet(value);
}

bool Body::IsFixedRotation() const { return _b ? _b->IsFixedRotation() : _last.fixedRotation; }
void Body::IsFixedRotation(bool value) {
    RequireLive("IsFixedRotation");
    if (Locked()) {
        Defer([value](Body& b) { b.IsFixedRotation(value); });
        return;
    }
    // The solver resets the mass when this flag changes. Releasing a fixed rotation can fail,
    // because only then must the inertia about the centre be positive.
    if (value != _b->IsFixedRotation()) RequireMassReset(_b, "IsFixedRotation", _b->GetType(), value, {}, nullptr);
    _b->SetFixedRotation(value);
}

bool Body::IsSleepingAllowed() const { return _b ? _b->IsSleepingAllowed() : _last.sleepingAllowed; }
void Body::IsSleepingAllowed(bool value) {
    if (_b) _b->SetSleepingAllowed(value);
}

void Body::IsSensor(bool value) {
    _isSensor = value;
    for (auto& f : _fixtures) f->IsSensor(value);
}

bool Body::HasFlag(BodyFlags flag) const {
    switch (flag) {
        case BodyFlags::IsAwake: return IsAwake();
        case BodyFlags::AutoSleep: return IsSleepingAllowed();
        case BodyFlags::IsBullet: return IsBullet();
        case BodyFlags::FixedRotation: return IsFixedRotation();
        case BodyFlags::IsActive: return IsActive();
        case BodyFlags::IsHover: return _isHover;
        default: return false;  // Island and Toi are the solver's own, not kept between steps
    }
}

void Body::SetFlag(BodyFlags flag) {
    // Goes through the setters, so their checks and deferral apply: FixedRotation and IsActive
    // throw on a disposed body and wait while the world is deferring. Flags without a case are
    // ignored.
    switch (flag) {
        case BodyFlags::IsAwake: IsAwake(true); break;
        case BodyFlags::AutoSleep: IsSleepingAllowed(true); break;
        case BodyFlags::IsBullet: IsBullet(true); break;
        case BodyFlags::FixedRotation: IsFixedRotation(true); break;
        case BodyFlags::IsActive: IsActive(true); break;
        case BodyFlags::IsHover: IsHover(true); break;
        default: break;
    }
}

void Body::UnsetFlag(BodyFlags flag) {
    switch (flag) {
        case BodyFlags::IsAwake: IsAwake(false); break;
        case BodyFlags::AutoSleep: IsSleepingAllowed(false); break;
        case BodyFlags::IsBullet: IsBullet(false); break;
        case BodyFlags::FixedRotation: IsFixedRotation(false); break;
        case BodyFlags::IsActive: IsActive(false); break;
        case BodyFlags::IsHover: IsHover(false); break;
        default: break;
    }
}

std::shared_ptr<Fixture> Body::CreateFixture(const std::shared_ptr<Quendal::Shape>& shape, FP density) {
    // Everything other than shape and density keeps the defaults of FixtureDef.
    FixtureDef def;
    def.Shape = shape;
    def.Density = density;
    return CreateFixture(def);
}

std::shared_ptr<Fixture> Body::CreateFixture(const FixtureDef& def) {
    RequireLive("CreateFixture");
    // The caller gets the finished fixture back, so creation cannot be queued like the other
    // changes and throws instead.
    if (Locked()) throw std::logic_error("CreateFixture: the world is stepping; create fixtures outside the step");
    auto hold = Quendal::World::HoldSteps(World());
    if (!def.Shape) throw std::invalid_argument("CreateFixture: the shape is null");
    RequireFinite(def.Density, "density");
    RequireFinite(def.Friction, "friction");
    RequireFinite(def.Restitution, "restitution");
    if (def.Density._floatValue < 0.0f) throw std::invalid_argument("density must not be negative");
    if (def.Friction._floatValue < 0.0f) throw std::invalid_argument("friction must not be negative");
    std::string error = def.Shape->GeometryError();
    if (!error.empty()) throw std::invalid_argument("CreateFixture: " + error);

    std::shared_ptr<Fixture> f(new Fixture());
    // The body owns its fixtures, so the link back is weak; a strong one would form a cycle that
    // is never freed.
    f->_body = weak_from_this();
    // The fixture works on its own copy, since the body's scale is applied to it and one
    // definition may serve several fixtures.
    f->_shape = def.Shape->Clone();
    f->_density = def.Density;
    f->_friction = def.Friction;
    f->_restitution = def.Restitution;
    f->_isSensor = def.IsSensor;
    f->_filter = def.Filter;
    f->Path = def.Path;
    f->UserData = def.UserData;
    // Needs _body for the scale and _shape for the geometry, and has to come before the solver
    // pieces are built from that shape.
    f->UpdateTransform();  // applies a body scale other than (1, 1)

    b2FixtureDef fd;
    fd.friction = def.Friction._floatValue;
    fd.restitution = def.Restitution._floatValue;
    fd.density = def.Density._floatValue;
    fd.isSensor = def.IsSensor;
    // The solver gets a plain pointer without ownership. It stays valid because _fixtures holds
    // the object for as long as the solver pieces exist.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(f.get());

    // The solver pieces first, so that the mass reset each of them causes is checked before
    // any reaches the solver.
    std::vector<std::unique_ptr<b2Shape>> pieces;
    Quendal::Shape& shape = *f->_shape;
    switch (shape.ShapeType()) {
        case Quendal::ShapeType::Circle: {
            auto& c = static_cast<CircleShape&>(shape);
            auto s = std::make_unique<b2CircleShape>();
            s->m_p = ToB2(c.Position);
            s->m_radius = c.Radius()._floatValue;
            pieces.push_back(std::move(s));
            break;
        }
        case Quendal::ShapeType::Polygon: {
            auto& p = static_cast<PolygonShape&>(shape);
            // One polygon can need several solver polygons. They all carry the same user data
            // pointer and end up in the _parts of a single Fixture.
            for (auto& piece : PolygonShape::SplitPieces(p.Vertices)) {
                auto s = std::make_unique<b2PolygonShape>();
                detail::WritePolygon(*s, piece);
                pieces.push_back(std::move(s));
            }
            break;
        }
        case Quendal::ShapeType::Edge: {
            auto& e = static_cast<EdgeShape&>(shape);
            auto s = std::make_unique<b2EdgeShape>();
            // One-sided collision needs a neighbour at both ends; an edge with only one of them is
            // made two-sided.
            if (e.HasVertex0 && e.HasVertex3)
                s->SetOneSided(ToB2(e.Vertex0), ToB2(e.Vertex1), ToB2(e.Vertex2), ToB2(e.Vertex3));
            else
                s->SetTwoSided(ToB2(e.Vertex1), ToB2(e.Vertex2));
            pieces.push_back(std::move(s));
            break;
        }
        case Quendal::ShapeType::Chain: {
            auto& c = static_cast<ChainShape&>(shape);
            std::vector<b2Vec2> v;
            for (auto& p : c.Vertices) v.push_back(ToB2(p));
            auto s = std::make_unique<b2ChainShape>();
            // A loop finds its neighbours in its own vertices, while an open chain has to be told
            // the points before its first and after its last vertex.
            if (c.IsLoop) s->CreateLoop(v.data(), static_cast<int32>(v.size()));
            else
                s->CreateChain(v.data(), static_cast<int32>(v.size()), ToB2(c.SolverPrevVertex()),
                               ToB2(c.SolverNextVertex()));
            pieces.push_back(std::move(s));
            break;
        }
        default:
            throw std::invalid_argument("CreateFixture: unknown shape type");
    }
    std::vector<MassPiece> added;
    for (auto& piece : pieces) {
        MassPiece m;
        m.density = fd.density;
        piece->ComputeMass(&m.data, fd.density);
        added.push_back(m);
        // The solver resets the mass after each piece with a density, so each intermediate state
        // must hold: for three pieces the first alone, then two, then all three. At density 0 no
        // reset happens.
        if (fd.density > 0.0f) RequireMassReset(_b, "CreateFixture", _b->GetType(), _b->IsFixedRotation(), added, nullptr);
    }

    // From here on the solver is changed. All earlier errors leave the body untouched and use up
    // no id.
    f->_fixtureId = _world->_nextFixtureId();
    for (auto& piece : pieces) {
        // Box2D copies the shape it is given, so the pieces may be freed when the function
        // returns.
        fd.shape = piece.get();
        f->_parts.push_back(_b->CreateFixture(&fd));
    }
    if (f->_isSensor) _world->_countSensorFixture(1);
    _fixtures.push_back(f);
    return f;
}

void Body::DestroyFixture(const std::shared_ptr<Fixture>& fixture) {
    if (!fixture || !_b) return;
    auto it = std::find(_fixtures.begin(), _fixtures.end(), fixture);
    // Null, a disposed body and a fixture of another body are all ignored. This also makes a
    // second queued request for the same fixture harmless.
    if (it == _fixtures.end()) return;
    if (Locked()) {
        Defer([fixture](Body& b) { b.DestroyFixture(fixture); });
        return;
    }
    auto hold = Quendal::World::HoldSteps(World());
    // The solver resets the mass after each piece it destroys.
    std::vector<b2Fixture*> gone;
    for (b2Fixture* p : fixture->_parts) {
        gone.push_back(p);
        // `gone` grows by one piece per round, so each state the solver passes through is tested
        // before the first piece is destroyed.
        RequireMassReset(_b, "DestroyFixture", _b->GetType(), _b->IsFixedRotation(), {}, &gone);
    }
    // Scripts run while pieces are destroyed and may dispose this body or drop the last reference
    // to the world. The local pointer and the two holders keep both usable to the end of the
    // function.
    Quendal::World* world = _world;
    auto keepWorld = world->KeepAlive();  // the ended contacts run scripts
    auto keepBody = shared_from_this();
    world->_deferDepth++;
    // Each solver call is wrapped by itself, and errors are passed on only by _rethrowPending at
    // the end, when the fixture is detached and off the list.
    for (b2Fixture* p : fixture->_parts) world->_guard([&] { _b->DestroyFixture(p); });
    world->_deferDepth--;
    if (fixture->_isSensor) world->_countSensorFixture(-1);
    fixture->Detach();
    // Searched again, because scripts ran since the first search and the earlier iterator may no
    // longer be valid.
    _fixtures.erase(std::find(_fixtures.begin(), _fixtures.end(), fixture));
    // Comes after the bookkeeping, so that queued operations see the body without this fixture.
    world->_runDeferredIfIdle();
    world->_rethrowPending();
}

void Body::IgnoreCollisionWith(const std::shared_ptr<Body>& other) {
    if (!other || !_b || !other->_b) return;
    // Works on pairs of fixtures that exist now: two here and three there make six calls. Fixtures
    // added later are not covered.
    for (auto& a : _fixtures)
        for (auto& b : other->_fixtures) a->IgnoreCollisionWith(b);
}

void Body::RestoreCollisionWith(const std::shared_ptr<Body>& other) {
    // Undoes the exclusion pair by pair, again only for the fixtures both bodies have at this
    // moment.
    if (!other || !_b || !other->_b) return;
    for (auto& a : _fixtures)
        for (auto& b : other->_fixtures) a->RestoreCollisionWith(b);
}

void Body::Dispose() {
    // The world does the removal, and once _b is null a further call does nothing.
    // shared_from_this requires the body to be owned by a shared_ptr and keeps it alive during the
    // removal.
    if (_world && _b) _world->RemoveBody(shared_from_this());
}

}  // namespace Quendal

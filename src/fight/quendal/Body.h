#pragma once
// A rigid body with the game's fields (per-body gravity and wind, hover, scale, filters).
// Bodies are shared handles: after removal a body stays a valid object that reports
// IsDisposed and its last state. Values are checked before they reach the solver; a bad value
// throws std::invalid_argument. Structural changes asked for during a step run right after it.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "fight/quendal/BodyDef.h"
#include "fight/quendal/Collision.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/IBodyConstraint.h"
#include "fight/quendal/MathUtils.h"

class b2Body;

namespace Quendal {

class World;

class Body : public std::enable_shared_from_this<Body> {
public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // ---- game fields
    bool IgnoreGravity() const { return _ignoreGravity; }
    void IgnoreGravity(bool value);
    FP WindScale() const { return _windScale; }
    void WindScale(FP value);
    FP GravityScale() const { return _gravityScale; }
    void GravityScale(FP value);
    bool IsHover() const { return _isHover; }
    void IsHover(bool value);
    bool IsBanish = false;
    int TimeScale = 1;
    bool UseAutoMass = false;
    std::any UserData;
    QnVector2 Scale() const { return _scale; }
    void Scale(const QnVector2& value);
    // Degrees.
    FP Angle() const;
    void Angle(FP degrees);
    FP Restitution() const { return _restitution; }
    void Restitution(FP value);
    FP Friction() const { return _friction; }
    void Friction(FP value);
    int CollisionCategories() const { return _collisionCategories; }
    void CollisionCategories(int value);
    int CollidesWith() const { return _collidesWith; }
    void CollidesWith(int value);
    int16_t CollisionGroup() const { return _collisionGroup; }
    void CollisionGroup(int16_t value);
    int TriggerCollisionCategories() const { return _triggerCollisionCategories; }
    void TriggerCollisionCategories(int value);
    int TriggerCollidesWith() const { return _triggerCollidesWith; }
    void TriggerCollidesWith(int value);
    int16_t TriggerCollisionGroup() const { return _triggerCollisionGroup; }
    void TriggerCollisionGroup(int16_t value);

    // Ignored while the world is stepping. Angle in radians.
    void SetPosAngleScale(const QnVector2& position, FP angle, const QnVector2& scale);
    void SynchronizeFixture();
    void FlipX(bool isRight = true);

    std::vector<std::shared_ptr<IBodyConstraint>> bodyConstraints;
    void addBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint);
    void removeBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint);

    // ---- core members
    Quendal::BodyType BodyType() const;
    void BodyType(Quendal::BodyType type);
    QnVector2 Position() const;
    void Position(const QnVector2& value);
    FP Rotation() const;  // radians
    void Rotation(FP radians);
    QnVector2 GetPosition() const { return Position(); }
    FP GetAngle() const { return Rotation(); }
    Quendal::Transform GetTransform() const;
    void SetTransform(const QnVector2& position, FP angle);
    QnVector2 LinearVelocity() const;
    void LinearVelocity(const QnVector2& value);
    FP AngularVelocity() const;
    void AngularVelocity(FP value);
    FP LinearDamping() const { return _linearDamping; }
    void LinearDamping(FP value);
    FP AngularDamping() const { return _angularDamping; }
    void AngularDamping(FP value);
    FP Mass() const;
    void Mass(FP value);
    FP Inertia() const;
    void Inertia(FP value);
    void GetMassData(MassData& data) const;
    void SetMassData(const MassData& data);
    void ResetMassData();
    QnVector2 GetLocalCenter() const;
    QnVector2 GetWorldCenter() const;
    QnVector2 GetWorldPoint(const QnVector2& localPoint) const;
    QnVector2 GetWorldVector(const QnVector2& localVector) const;
    QnVector2 GetLocalPoint(const QnVector2& worldPoint) const;
    QnVector2 GetLocalVector(const QnVector2& worldVector) const;
    QnVector2 GetLinearVelocityFromWorldPoint(const QnVector2& worldPoint) const;
    QnVector2 GetLinearVelocityFromLocalPoint(const QnVector2& localPoint) const;
    FP GetSweepAlpha() const { return FP::Zero; }

    // Forces accumulate here and reach the solver at the step (hover bodies: never).
    QnVector2 Force() const { return _force; }
    FP Torque() const { return _torque; }
    void ApplyForce(const QnVector2& force, const QnVector2& point, bool wake = true);
    void ApplyForceToCenter(const QnVector2& force, bool wake = true);
    void ApplyTorque(FP torque, bool wake = true);
    void ApplyLinearImpulse(const QnVector2& impulse, const QnVector2& point, bool wake = true);
    void ApplyLinearImpulseToCenter(const QnVector2& impulse, bool wake = true);
    void ApplyAngularImpulse(FP impulse, bool wake = true);
    // Velocities, force and torque set to zero.
    void ResetDynamics();

    bool IsAwake() const;
    void IsAwake(bool value);
    bool IsActive() const;
    void IsActive(bool value);
    bool IsBullet() const;
    void IsBullet(bool value);
    bool IsFixedRotation() const;
    void IsFixedRotation(bool value);
    bool IsSleepingAllowed() const;
    void IsSleepingAllowed(bool value);
    bool IsSensor() const { return _isSensor; }
    void IsSensor(bool value);
    bool IsDisposed() const { return _b == nullptr; }
    bool HasFlag(BodyFlags flag) const;
    void SetFlag(BodyFlags flag);
    void UnsetFlag(BodyFlags flag);

    std::shared_ptr<Fixture> CreateFixture(const FixtureDef& def);
    std::shared_ptr<Fixture> CreateFixture(const std::shared_ptr<Quendal::Shape>& shape, FP density = FP::One);
    void DestroyFixture(const std::shared_ptr<Fixture>& fixture);
    const std::vector<std::shared_ptr<Fixture>>& FixtureList() const { return _fixtures; }

    void IgnoreCollisionWith(const std::shared_ptr<Body>& other);
    void RestoreCollisionWith(const std::shared_ptr<Body>& other);

    std::shared_ptr<Quendal::World> World() const;
    void Dispose();

    // Internal.
    b2Body* _solver() const { return _b; }
    // Asks the memory early for what a pose read touches: the body's own fields, then (once they
    // are in) its solver body's. For batch reads of many bodies.
    void _prefetchFields() const {
        __builtin_prefetch(&_b);
        __builtin_prefetch(&_scale);
    }
    void _prefetchSolver() const {
        if (!_b) return;
        __builtin_prefetch(_b);
        __builtin_prefetch(reinterpret_cast<const char*>(_b) + 64);
    }
    // Asks early for the game fields the world reads of each body before a step.
    void _prefetchGameFields() const { __builtin_prefetch(&_isHover); }
    static Body* _fromSolver(b2Body* b);

private:
    friend class Quendal::World;
    friend class Fixture;
    Body() = default;

    struct State {
        Quendal::BodyType type = Quendal::BodyType::Static;
        Quendal::Transform xf;
        QnVector2 linearVelocity, localCenter, worldCenter;
        FP angularVelocity, mass, inertia;
        bool awake = false, active = false, bullet = false, fixedRotation = false, sleepingAllowed = true;
    };

    void ApplySolverParameters();
    void RequireLive(const char* what) const;

    bool Locked() const;
    void Defer(std::function<void(Body&)> op);
    void Snapshot();
    void RebuildFixtures();
    void ResyncBroadPhase();
    void ApplyFilter(bool sensors, int categories, int mask, int16_t group);

    Quendal::World* _world = nullptr;
    b2Body* _b = nullptr;
    State _last;
    std::vector<std::shared_ptr<Fixture>> _fixtures;
    // What the world reads of every body before a step, together.
    bool _ignoreGravity = false, _isHover = false, _isSensor = false;
    FP _windScale = FP::Zero, _gravityScale = FP::One;
    QnVector2 _force;
    FP _torque;
    FP _linearDamping, _angularDamping;
    QnVector2 _scale = QnVector2::one;
    FP _restitution = FP::Zero, _friction = FP(0.2f);
    int _collisionCategories = Settings::DefaultFixtureCollisionCategories;
    int _collidesWith = Settings::DefaultFixtureCollidesWith;
    int16_t _collisionGroup = 0;
    int _triggerCollisionCategories = Settings::DefaultFixtureCollisionCategories;
    int _triggerCollidesWith = Settings::DefaultFixtureCollidesWith;
    int16_t _triggerCollisionGroup = 0;
    bool _forceListed = false;  // in the world's list of bodies whose force is zeroed after the step
};

}  // namespace Quendal

#pragma once
// The engine's 2D rigid body. It moves its object: colliders on the object and below it (down
// to the next body) are simulated with it on the engine's 2D physics world (PhysicsWorld2D.h).
// The body is data that the world reads before each fixed step and writes after it: setters
// take effect at the next step, forces and impulses are applied once at that step, and the
// getters report the state after the latest step (or what was set since). Accessors of a
// destroyed body throw DestroyedObjectError; non-finite values throw invalid_argument.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/physics2d/Collider.h"

namespace Engine {

class Body2D final : public Component {
public:
    enum class Kind { Dynamic = 0, Kinematic = 1, Static = 2 };

    Body2D() = default;

    // A body that is not simulated takes no part in the world: its colliders are not hit by
    // queries and touch nothing.
    bool simulated() const { return Alive()._simulated; }
    void SetSimulated(bool value) { Changed()._simulated = value; }
    Kind bodyType() const { return Alive()._kind; }
    void SetBodyType(Kind value) { Changed()._kind = value; }

    // With useAutoMass the mass and inertia follow the colliders' areas and densities;
    // otherwise mass (> 0), inertia (>= 0, about the centre of mass) and centerOfMass are used.
    bool useAutoMass() const { return Alive()._useAutoMass; }
    void SetUseAutoMass(bool value) { Changed()._useAutoMass = value; }
    float mass() const { return Alive()._mass; }
    void SetMass(float value);
    float inertia() const { return Alive()._inertia; }
    void SetInertia(float value);
    Vector2 centerOfMass() const { return Alive()._centerOfMass; }
    void SetCenterOfMass(Vector2 value);
    float gravityScale() const { return Alive()._gravityScale; }
    void SetGravityScale(float value);
    // Linear and angular damping (>= 0).
    float drag() const { return Alive()._drag; }
    void SetDrag(float value);
    float angularDrag() const { return Alive()._angularDrag; }
    void SetAngularDrag(float value);
    bool fixedRotation() const { return Alive()._fixedRotation; }
    void SetFixedRotation(bool value) { Changed()._fixedRotation = value; }

    Vector2 velocity() const { return Alive()._velocity; }
    // A speed other than zero wakes the body (and cancels a sleep asked for before).
    void SetVelocity(Vector2 value);
    // Degrees per second.
    float angularVelocity() const { return Alive()._angularVelocity; }
    void SetAngularVelocity(float value);
    // The object's world position (x, y).
    Vector2 position() const;

    // A force for the next step, at the centre of mass or at a world point; a torque.
    void ApplyForce(Vector2 force);
    void ApplyForceAtPoint(Vector2 force, Vector2 point);
    void ApplyTorque(float torque);
    // A change of momentum at the next step, at a world point.
    void ApplyImpulseAtPoint(Vector2 impulse, Vector2 point);

    // Asleep bodies do not move until woken (by a contact, a force or WakeUp).
    void PutToSleep();
    void WakeUp();
    bool IsAsleep() const { return Alive()._asleep; }

    void OnEnable() override;
    void OnDisable() override;

    // ---- for the world
    struct PendingPush {
        Vector2 vector;
        Vector2 point;
        bool atCentre = false;
        bool impulse = false;
    };
    int _revision() const { return _rev; }
    bool _velocityDirty = false;
    bool _sleepRequest = false;
    bool _wakeRequest = false;
    float _torque = 0;
    std::vector<PendingPush> _pushes;
    void _ReportState(Vector2 velocity, float angularVelocity, bool asleep) {
        _velocity = velocity;
        _angularVelocity = angularVelocity;
        _asleep = asleep;
    }

private:
    const Body2D& Alive() const {
        CheckAlive();
        return *this;
    }
    Body2D& Changed() {
        CheckAlive();
        ++_rev;
        ++Collider::_changes;
        return *this;
    }

    bool _simulated = true;
    Kind _kind = Kind::Dynamic;
    bool _useAutoMass = true;
    float _mass = 1;
    float _inertia = 0;
    Vector2 _centerOfMass{0, 0};
    float _gravityScale = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _fixedRotation = false;
    Vector2 _velocity{0, 0};
    float _angularVelocity = 0;
    bool _asleep = false;
    int _rev = 0;
};

}  // namespace Engine

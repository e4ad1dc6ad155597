/*
 * Checks and stores what callers ask of a body, for the world to pick up at its next step.
 * Settings go through Changed(), which raises the revision; velocities, pushes and sleep requests
 * use their own fields and flags instead. Enabling and disabling enter and remove the body from
 * the world.
 */
#include "platform/physics2d/Body2D.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Transform.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace Engine {
namespace {

float Finite(float v, const char* what) {
    if (!std::isfinite(v)) throw std::invalid_argument(std::string(what) + " must be finite");
    return v;
}
Vector2 Finite(Vector2 v, const char* what) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw std::invalid_argument(std::string(what) + " must be finite");
    return v;
}
float NotNegative(float v, const char* what) {
    // NaN is already rejected by Finite, so this message is only for real negatives; 0 passes.
    if (!(Finite(v, what) >= 0)) throw std::invalid_argument(std::string(what) + " must not be negative");
    return v;
}

}  // namespace

void Body2D::SetMass(float value) {
    if (!(Finite(value, "mass") > 0)) throw std::invalid_argument("mass must be positive");
    Changed()._mass = value;
}
// The right side of an assignment is evaluated first, so a rejected value throws before Changed()
// raises the revision.
void Body2D::SetInertia(float value) { Changed()._inertia = NotNegative(value, "inertia"); }
void Body2D::SetCenterOfMass(Vector2 value) { Changed()._centerOfMass = Finite(value, "centre of mass"); }
void Body2D::SetGravityScale(float value) { Changed()._gravityScale = Finite(value, "gravity scale"); }
void Body2D::SetDrag(float value) { Changed()._drag = NotNegative(value, "drag"); }
void Body2D::SetAngularDrag(float value) { Changed()._angularDrag = NotNegative(value, "angular drag"); }

void Body2D::SetVelocity(Vector2 value) {
    CheckAlive();
    _velocity = Finite(value, "velocity");
    _velocityDirty = true;
    // Zero does not wake: after PutToSleep, (0, 0) leaves the sleep request standing, while (0, 2)
    // cancels it.
    if (value.x != 0 || value.y != 0) WakeUp();
}
void Body2D::SetAngularVelocity(float value) {
    CheckAlive();
    _angularVelocity = Finite(value, "angular velocity");
    _velocityDirty = true;
    if (value != 0) WakeUp();
}

Vector2 Body2D::position() const {
    CheckAlive();
    Vector3 p = transform()->position();
    return {p.x, p.y};
}

void Body2D::ApplyForce(Vector2 force) {
    CheckAlive();
    // The flags are atCentre, then impulse; the zero point is only a filler here.
    _pushes.push_back({Finite(force, "force"), {0, 0}, true, false});
}
void Body2D::ApplyForceAtPoint(Vector2 force, Vector2 point) {
    CheckAlive();
    _pushes.push_back({Finite(force, "force"), Finite(point, "point"), false, false});
}
void Body2D::ApplyTorque(float torque) {
    CheckAlive();
    // Torques add up in one number: 2 and then 3 leave 5 for the step.
    _torque += Finite(torque, "torque");
}
void Body2D::ApplyImpulseAtPoint(Vector2 impulse, Vector2 point) {
    CheckAlive();
    _pushes.push_back({Finite(impulse, "impulse"), Finite(point, "point"), false, true});
}

void Body2D::PutToSleep() {
    CheckAlive();
    // The two requests exclude each other, so the last call before a step wins; _asleep changes at
    // once so that IsAsleep agrees before the step.
    _sleepRequest = true;
    _wakeRequest = false;
    _asleep = true;
}
void Body2D::WakeUp() {
    CheckAlive();
    _wakeRequest = true;
    _sleepRequest = false;
    _asleep = false;
}

void Body2D::OnEnable() { PhysicsWorld2D::_Enable(*this); }
void Body2D::OnDisable() { PhysicsWorld2D::_Disable(*this); }

}  // namespace Engine

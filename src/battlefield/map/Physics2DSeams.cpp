/*
 * Binds the gravity, ray cast and impulse calls to the engine's physics world and registers a
 * reset that restores these bindings and zeroes the impulse count. Callers go through the static
 * function objects, so a replacement takes effect on the next call and stays until ResetForTests
 * runs.
 */
#include "battlefield/map/Physics2DSeams.h"

#include "platform/engine/ResetRegistry.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace Vantor {
namespace {
const Engine::ResetRegistry::Join kResetJoin("Vantor::Physics2DSeams", Engine::ResetRegistry::Stage::System,
                                             &Physics2DSeams::ResetForTests);

// The engine's 2D physics: rays see solid colliders on every layer.
std::optional<RayHit2D> EngineRayCast(Engine::Vector2 origin, Engine::Vector2 direction, float distance) {
    Engine::QueryFilter2D filter;
    // Triggers are left out so that a ray passes through them to the solid collider behind.
    filter.includeTriggers = false;
    Engine::LineHit2D hit;
    if (!Engine::PhysicsWorld2D::CastRay(origin, direction, distance, filter, hit)) return std::nullopt;
    return RayHit2D{hit.point, hit.normal};
}
void EngineImpulse(Engine::Body2D& body, Engine::Vector2 impulse, Engine::Vector2 point) {
    body.ApplyImpulseAtPoint(impulse, point);
}
Engine::Vector2 EngineGravity() { return Engine::PhysicsWorld2D::gravity(); }
}  // namespace

// ResetForTests assigns these same defaults again, so a new default has to be set in both places.
Physics2DSeams::RayCast Physics2DSeams::rayCast = &EngineRayCast;
Physics2DSeams::Impulse Physics2DSeams::applyImpulse = &EngineImpulse;
Physics2DSeams::Gravity Physics2DSeams::gravity = &EngineGravity;
int Physics2DSeams::impulseCount = 0;

void Physics2DSeams::ResetForTests() {
    rayCast = &EngineRayCast;
    applyImpulse = &EngineImpulse;
    gravity = &EngineGravity;
    impulseCount = 0;
}

}  // namespace Vantor

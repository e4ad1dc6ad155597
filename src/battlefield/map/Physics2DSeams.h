#pragma once
// What the map objects and markers ask of the engine's 2D physics: the gravity, a ray cast (solid
// colliders on every layer) and an impulse on a body. They call the engine's 2D physics; tests
// may replace them, and an emptied one does nothing (an impulse is then only counted). Main
// thread only.
#include <functional>
#include <optional>

#include "platform/engine/MathTypes.h"
#include "platform/physics2d/Body2D.h"

namespace Vantor {

struct RayHit2D {
    Engine::Vector2 point;
    Engine::Vector2 normal;
};

class Physics2DSeams {
public:
    // The closest hit of a ray from origin along the unit direction within distance.
    using RayCast = std::function<std::optional<RayHit2D>(Engine::Vector2 origin, Engine::Vector2 direction,
                                                         float distance)>;
    using Impulse = std::function<void(Engine::Body2D& body, Engine::Vector2 impulse, Engine::Vector2 point)>;
    using Gravity = std::function<Engine::Vector2()>;

    static RayCast rayCast;
    static Impulse applyImpulse;
    static Gravity gravity;
    static int impulseCount;  // impulses asked for while no physics applies them

    static void ResetForTests();
};

}  // namespace Vantor

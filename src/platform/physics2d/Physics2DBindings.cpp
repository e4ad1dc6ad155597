/*
 * Exposes the 2D colliders, the hit record and the world's queries to scripts. Collider properties
 * go straight to the C++ accessors, so their checks and revision counting apply to script writes
 * as well. The queries are wrapped in lambdas because the C++ versions fill out parameters, while
 * a script receives the result as a return value.
 */
#include "platform/physics2d/Physics2DBindings.h"

#include <optional>
#include <vector>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineLua.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DLua.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Engine::Lua {

void RegisterPhysics2DBindings(LuaEnv& env) {
    // Offsets, sizes and hit points are vectors, so the value types have to be registered before
    // the classes that use them.
    Require(env, &RegisterEngineValueTypes);

    // Registered without a base here, which lets this set work without the scene types; the scene
    // bindings add Behaviour later. It comes before the three shapes because they name it as their
    // base.
    Class<Collider>(env, "Engine.Collider")
        .Property("offset", &Collider::offset, &Collider::SetOffset)
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("density", &Collider::density, &Collider::SetDensity)
        .Property("collisionMask", &Collider::collisionMask, &Collider::SetCollisionMask)
        .Property("enabled", &Collider::enabled, &Collider::SetEnabled);

    Class<BoxCollider>(env, "Engine.BoxCollider")
        .Base<Collider>()
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);

    Class<CircleCollider>(env, "Engine.CircleCollider")
        .Base<Collider>()
        .Property("radius", &CircleCollider::radius, &CircleCollider::SetRadius);

    Class<PolygonCollider>(env, "Engine.PolygonCollider")
        .Base<Collider>()
        .Property("pathCount", &PolygonCollider::pathCount, &PolygonCollider::SetPathCount)
        .Method("GetPath", &PolygonCollider::GetPath)
        .Method("SetPath", &PolygonCollider::SetPath);

    Class<LineHit2D>(env, "Engine.LineHit2D")
        .Getter("collider", [](const LineHit2D& h) { return h.collider; })
        .Getter("point", [](const LineHit2D& h) { return h.point; })
        .Getter("normal", [](const LineHit2D& h) { return h.normal; })
        .Getter("fraction", [](const LineHit2D& h) { return h.fraction; })
        .Getter("distance", [](const LineHit2D& h) { return h.distance; });

    // Of the world's values only gravity can be written by scripts; the sleep settings and the
    // step count have getters alone.
    Class<PhysicsWorld2D>(env, "Engine.PhysicsWorld2D")
        .StaticProperty("gravity", &PhysicsWorld2D::gravity, &PhysicsWorld2D::SetGravity)
        .StaticGetter("linearSleepTolerance", &PhysicsWorld2D::linearSleepTolerance)
        .StaticGetter("timeToSleep", &PhysicsWorld2D::timeToSleep)
        .StaticGetter("stepCount", &PhysicsWorld2D::stepCount)
        .Static("LineCast",
                [](Vector2 from, Vector2 to, int layerMask, int maxHits) {
                    // A fresh list for each call, so hits from an earlier cast never mix in. Here
                    // layerMask and maxHits are both required, unlike the optional arguments of
                    // the other two queries.
                    std::vector<LineHit2D> hits;
                    PhysicsWorld2D::LineCast(from, to, layerMask, maxHits, hits);
                    return hits;
                })
        .Static("CastRay",
                [](Vector2 origin, Vector2 direction, float distance, std::optional<int> layerMask,
                   std::optional<bool> includeTriggers) -> std::optional<LineHit2D> {
                    QueryFilter2D filter;
                    // An omitted mask becomes -1, which has every bit set and so selects all
                    // layers. A mask of 0 that is passed explicitly stays 0, since value_or
                    // replaces only an absent value.
                    filter.layerMask = layerMask.value_or(-1);
                    filter.includeTriggers = includeTriggers.value_or(true);
                    LineHit2D hit;
                    // A miss returns an empty optional, so a script never sees the unfilled hit
                    // record.
                    if (!PhysicsWorld2D::CastRay(origin, direction, distance, filter, hit)) return std::nullopt;
                    return hit;
                })
        .Static("CircleOverlaps", [](Vector2 centre, float radius, std::optional<int> layerMask) {
            std::vector<std::shared_ptr<Collider>> out;
            PhysicsWorld2D::CircleOverlaps(centre, radius, layerMask.value_or(-1), out);
            return out;
        });
}

}  // namespace Engine::Lua

/*
 * Gives Lua the spatial queries of the physics world manager: casts, overlap and collision tests,
 * closest points and target searches. Most are bound directly by member pointer. Lambdas step in
 * where an overload must be picked by its argument types, a static function is called with method
 * syntax, or rings have to be turned into callbacks.
 */
#include "fight/helpers/PhysicsQueryBindings.h"

#include <memory>
#include <stdexcept>

#include "core/sharedarray/LuaArrAccessExtension.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

namespace Engine::Lua {
// These specialisations must stand before the Class calls below, since C++ requires a
// specialisation to be declared before its first use.
template <>
struct IsValueClass<Quendal::NearAttackTarget> : std::true_type {};
template <>
struct IsValueClass<Quendal::DistanceOutput> : std::true_type {};
}  // namespace Engine::Lua

using namespace Engine::Lua;
using namespace Quendal;

// The packages providing the shapes, bodies, vectors and rings used in these signatures are
// required before the classes are registered.
void RegisterPhysicsQueryBindings(LuaEnv& env) {
    Require(env, &RegisterQuendalBindings);
    Require(env, &RegisterSharedArrayBindings);
    Class<NearAttackTarget>(env, "Quendal.NearAttackTarget")
        .Constructor([]() { return NearAttackTarget{}; })
        .Field("id", &NearAttackTarget::id)
        .Field("Point", &NearAttackTarget::Point);
    // Unlike NearAttackTarget, this type gets no constructor here.
    Class<DistanceOutput>(env, "Quendal.DistanceOutput")
        .Field("PointA", &DistanceOutput::PointA)
        .Field("PointB", &DistanceOutput::PointB)
        .Field("Distance", &DistanceOutput::Distance);

    using W = Physics2DWorldManager;
    Class<W>(env, "Quendal.Physics2DWorldManager")
        .Method("Raycast", &W::Raycast)
        .Method("RaycastAll", &W::RaycastAll)
        .Getter("_result", [](W& m) { return m._result; })
        .Method("BoxCast", &W::BoxCast)
        .Method("BoxCastAll", &W::BoxCastAll)
        .Method("CircleCast", &W::CircleCast)
        .Method("CircleCastAll", &W::CircleCastAll)
        .Method("PolygonCast", &W::PolygonCast)
        .Method("PolygonCastAll", &W::PolygonCastAll)
        .Method("PointMinDistance", &W::PointMinDistance)
        .Method("getClosestPoint", &W::getClosestPoint)
        .Method("TestOverlap",
                [](W& m, const Body& a, const Body& b, bool sa, bool sb) { return m.TestOverlap(a, b, sa, sb); },
                [](W&, const QnVector2& min, const QnVector2& max, const QnVector2& p) {
                    // A static function: the manager argument serves only the method call syntax.
                    // This form tests a point against a min and max corner, the other one two
                    // bodies.
                    return W::TestOverlap(min, max, p);
                })
        .Method("ShapeCollide",
                [](W& m, const Shape& s, const Transform& t, const Body& b, int filterType, bool isTrigger) {
                    // This form takes the pose as one Transform, the next one as a position and a
                    // rotation.
                    return m.ShapeCollide(s, t, b, filterType, isTrigger);
                },
                [](W& m, const Shape& s, const QnVector2& p, FP rotation, const Body& b, int filterType,
                   bool isTrigger) { return m.ShapeCollide(s, p, rotation, b, filterType, isTrigger); })
        .Method("ShapeCollides",
                [](W& m, const Shape& s, const QnVector2& p, FP rotation, int filterType, bool isTrigger,
                   LuaArrAccess& input, LuaArrAccess& output) {
                    // The callbacks capture these pointers by value. They refer to the caller's
                    // rings, so they hold only for the duration of this call.
                    LuaArrAccess* in = &input;
                    LuaArrAccess* out = &output;
                    // The query pulls integers from the input ring and pushes its results to the
                    // output ring one at a time, so ring errors surface in the middle of the
                    // query.
                    m.ShapeCollides(
                        s, p, rotation, filterType, isTrigger, [in]() { return LuaArrAccessExtension::ReadInt(*in); },
                        [out](int v) { LuaArrAccessExtension::WriteInt(*out, v); });
                })
        .Method("ShapeCollideFixture",
                [](W&, const Shape& s, const Transform& t, const Fixture& f) { return W::ShapeCollideFixture(s, t, f); })
        .Method("NearAttackExcept", &W::NearAttackExcept)
        .Method("FindNearAttackTarget", [](W& m, const QnVector2& position, FP radius) {
            // Turns the output parameter into a return value. Each call starts from a new target,
            // so nothing carries over from an earlier search.
            NearAttackTarget target;
            m.FindNearAttackTarget(position, radius, target);
            return target;
        });
}

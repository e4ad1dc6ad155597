/*
 * Publishes the polygon tools, the convex partition and the shape helpers to Lua. Registration
 * first requires the bindings it builds on, then adds the enums, and then the classes. Most
 * methods are bound directly; lambdas step in where a script value needs adapting, such as an
 * integer that stands for an enum, an optional argument with a default, an index or pointer to
 * check, or a result handed back through a reference. Errors in such arguments are raised as C++
 * exceptions before the tools are called.
 */
#include "fight/quendal/tools/QuendalToolsBindings.h"

#include <stdexcept>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/tools/FSHelper.h"
#include "fight/quendal/tools/Triangulate.h"
#include "fight/quendal/tools/Vertices.h"
#include "platform/engine/Transform.h"
#include "platform/lua/Binder.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider.h"

using namespace Engine::Lua;
using namespace Quendal;
using Quendal::Physics2D::Triangulate;
using Quendal::Physics2D::TriangulationAlgorithm;

namespace {

using Points = std::vector<QnVector2>;
using EnginePoints = std::vector<Engine::Vector2>;
using VerticesPtr = std::shared_ptr<Vertices>;

// Indices are zero-based. An empty polygon rejects every index, because even 0 is not below a size
// of 0.
size_t CheckedIndex(const Vertices& v, int index) {
    if (index < 0 || static_cast<size_t>(index) >= v.size())
        throw std::out_of_range("index " + std::to_string(index) + " is outside 0.." + std::to_string(v.Count() - 1));
    return static_cast<size_t>(index);
}

// The algorithm number is cast without a check here because ConvexPartition tests its range and
// throws. Omitted options become discard = true and tolerance = 0.001, the same defaults as in the
// C++ declaration, so the two places must be kept in step.
std::vector<VerticesPtr> Partition(const Vertices& v, int algorithm, std::optional<bool> discard, std::optional<FP> tolerance) {
    auto pieces = Triangulate::ConvexPartition(v, static_cast<TriangulationAlgorithm>(algorithm), discard.value_or(true),
                                               tolerance.value_or(FP(0.001f)));
    std::vector<VerticesPtr> out;
    out.reserve(pieces.size());
    // Every piece gets its own shared_ptr, so a script can keep one piece while the rest of the
    // list is released.
    for (auto& p : pieces) out.push_back(std::make_shared<Vertices>(std::move(p)));
    return out;
}


template <class T>
void RegisterPool(LuaEnv& env, const char* name) {
    using P = FSHelper::Pool<T>;
    // Each Pool<T> is a separate C++ type and needs its own script class. No constructor is
    // registered here; the pools are reached through the FSHelper getters.
    Class<P>(env, name)
        .Method("Get", &P::Get)
        .Method("Return", &P::Return)
        .Getter("Count", &P::Count);
}

}  // namespace

void RegisterQuendalToolsBindings(LuaEnv& env) {
    // Both calls come before the first Enum or Class, so that what this registration relies on is
    // already in place.
    Require(env, &RegisterQuendalBindings);
    Require(env, &Engine::Lua::RegisterPhysics2DBindings);
    // The numbers are written out by hand and must match the C++ enums. CheckPolygon and
    // DetermineWindingOrder return plain integers, which scripts compare with these tables.
    Enum(env, "Quendal.WindingOrder", {{"Clockwise", 0}, {"CounterClockwise", 1}});
    Enum(env, "Quendal.PolygonError",
         {{"NoError", 0}, {"InvalidAmountOfVertices", 1}, {"NotFinite", 2}, {"SideTooSmall", 3},
          {"AreaTooSmall", 4}, {"NotCounterClockWise", 5}, {"NotConvex", 6}});
    Enum(env, "Quendal.Physics2D.TriangulationAlgorithm",
         {{"Earclip", 0}, {"Bayazit", 1}, {"Flipcode", 2}, {"Seidel", 3}, {"SeidelTrapezoids", 4}, {"Delauny", 5}});

    // Get returns a copy of the point, so a script that changes it must write it back with Set.
    // ToArray likewise builds a new list. Holes is assigned through SetHoles and not directly,
    // which keeps a polygon from ending up among its own holes.
    Class<Vertices>(env, "Quendal.Vertices")
        .Constructor([]() { return std::make_shared<Vertices>(); },
                     [](const Points& points) { return std::make_shared<Vertices>(points); })
        .Getter("Count", &Vertices::Count)
        .Method("Add", [](Vertices& v, const QnVector2& p) { v.push_back(p); })
        .Method("Clear", &Vertices::clear)
        .Method("Get", [](Vertices& v, int i) { return v[CheckedIndex(v, i)]; })
        .Method("Set", [](Vertices& v, int i, const QnVector2& p) { v[CheckedIndex(v, i)] = p; })
        .Method("ToArray", [](Vertices& v) { return Points(v.begin(), v.end()); })
        .Property("Holes", [](Vertices& v) { return v.Holes; },
            [](Vertices& v, const std::vector<VerticesPtr>& holes) { v.SetHoles(holes); })
        .Method("GetSignedArea", &Vertices::GetSignedArea)
        .Method("GetArea", &Vertices::GetArea)
        .Method("GetCentroid", &Vertices::GetCentroid)
        .Method("IsCounterClockWise", &Vertices::IsCounterClockWise)
        .Method("ForceCounterClockWise", &Vertices::ForceCounterClockWise)
        .Method("IsConvex", &Vertices::IsConvex)
        .Method("IsSimple", &Vertices::IsSimple)
        .Method("CheckPolygon", [](Vertices& v) { return static_cast<int>(v.CheckPolygon()); })
        .Method("PointInPolygon", &Vertices::PointInPolygon)
        .Method("PointInPolygonAngle", &Vertices::PointInPolygonAngle)
        .Method("NextIndex", &Vertices::NextIndex)
        .Method("PreviousIndex", &Vertices::PreviousIndex)
        .Method("NextVertex", &Vertices::NextVertex)
        .Method("PreviousVertex", &Vertices::PreviousVertex)
        .Method("ProjectToAxis",
                [](Vertices& v, const QnVector2& axis) {
                    // The C++ method writes its results through references; the tuple hands both
                    // to the script as return values, minimum first.
                    FP min, max;
                    v.ProjectToAxis(axis, min, max);
                    return std::tuple(min, max);
                })
        .Method("GetAABB", &Vertices::GetAABB)
        .Static("DetermineWindingOrder", [](const Points& p) { return static_cast<int>(Vertices::DetermineWindingOrder(p)); })
        .Static("ReverseWindingOrder", &Vertices::ReverseWindingOrder)
        .Static("EnsureWindingOrder",
                [](const Points& p, int order) {
                    // Without this check, a value such as 2 would equal neither winding, and
                    // EnsureWindingOrder would reverse the list whichever way it ran.
                    if (order != 0 && order != 1) throw std::out_of_range("windingOrder");
                    return Vertices::EnsureWindingOrder(p, static_cast<WindingOrder>(order));
                })
        .Static("Triangulate",
                [](const Points& input, int order, Ref<Points>& outputVertices, Ref<std::vector<int16_t>>& indices) {
                    // Vertices::Triangulate compares the order with Clockwise alone, so an unknown
                    // number would pass as counter-clockwise. The two Ref boxes carry the results
                    // back, and their former contents are replaced.
                    if (order != 0 && order != 1) throw std::out_of_range("desiredWindingOrder");
                    Vertices::Triangulate(input, static_cast<WindingOrder>(order), outputVertices.value, indices.value);
                })
        .Static("CutHoleInShape", &Vertices::CutHoleInShape);

    Class<Triangulate>(env, "Quendal.Physics2D.Triangulate")
        .Static("ConvexPartition",
                [](const VerticesPtr& v, int algorithm, std::optional<bool> discard, std::optional<FP> tolerance) {
                    // The polygon arrives as a shared pointer, so nil has to be caught before it
                    // is dereferenced. This overload also passes on the polygon's Holes, which the
                    // Delauny algorithm needs.
                    if (!v) throw std::invalid_argument("vertices is nil");
                    return Partition(*v, algorithm, discard, tolerance);
                },
                [](const Points& p, int algorithm, std::optional<bool> discard, std::optional<FP> tolerance) {
                    // A plain point list has no place for holes, so a script that wants them cut
                    // out must pass a Vertices object. The temporary polygon lives until Partition
                    // has returned its own pieces.
                    return Partition(Vertices(p), algorithm, discard, tolerance);
                });

    // No constructor is registered; scripts obtain a comparer from FSHelper.positionComparer.
    Class<PositionComparer>(env, "Quendal.PositionComparer")
        .Method("Compare", &PositionComparer::Compare);

    RegisterPool<PolygonShape>(env, "Quendal.Physics2D.Common.PolygonShapePool");
    RegisterPool<CircleShape>(env, "Quendal.Physics2D.Common.CircleShapePool");
    RegisterPool<EdgeShape>(env, "Quendal.Physics2D.Common.EdgeShapePool");

    using S = std::shared_ptr<Shape>;
    using B = std::shared_ptr<Body>;
    using F = std::shared_ptr<Fixture>;
    // The vertices getter builds a new list on each read, so changing that list leaves
    // FSHelper::vertices as it was; SetVertices is bound for writing.
    Class<FSHelper>(env, "Quendal.FSHelper")
        .StaticGetter("polygonShapePool", &FSHelper::polygonShapePool)
        .StaticGetter("circleShapePool", &FSHelper::circleShapePool)
        .StaticGetter("edgeShapePool", &FSHelper::edgeShapePool)
        .StaticGetter("vertices", []() { return Points(FSHelper::vertices.begin(), FSHelper::vertices.end()); })
        .StaticGetter("positionComparer", &FSHelper::positionComparer)
        .StaticGetter("ang", &FSHelper::ang)
        .StaticGetter("len", &FSHelper::len)
        .StaticGetter("outputV3", &FSHelper::outputV3)
        .Static("SetVertices", &FSHelper::SetVertices)
        .Static("GetPolygonShapesByVerts",
                [](const Points& verts, std::optional<int> count) {
                    // An omitted count is passed on as 0.
                    return FSHelper::GetPolygonShapesByVerts(verts, count.value_or(0));
                })
        .Static("GetBoxShape", &FSHelper::GetBoxShape)
        .Static("GetCircleShape",
                [](const std::shared_ptr<Engine::CircleCollider>& collider, std::optional<bool> usePool) {
                    // Pooling is opt-in: leaving out usePool means false, here and for
                    // GetPolygonShape.
                    return FSHelper::GetCircleShape(collider, usePool.value_or(false));
                })
        .Static("GetPolygonShape",
                [](const std::shared_ptr<Engine::PolygonCollider>& collider, std::optional<bool> usePool) {
                    return FSHelper::GetPolygonShape(collider, usePool.value_or(false));
                })
        .Static("ReturnShape", &FSHelper::ReturnShape)
        .Static("LocalTranslatedVec3",
                [](const Engine::Vector3& input, Engine::Transform* localObj) {
                    // FSHelper takes the transform by reference, so the pointer must be tested
                    // before it is dereferenced.
                    if (!localObj) throw std::invalid_argument("localObj is nil");
                    return FSHelper::LocalTranslatedVec3(input, *localObj);
                })
        .Static("GetPoints", [](const QnVector2& pos, FP angle, const S& shape) { return FSHelper::GetPoints(pos, angle, shape); })
        .Static("Clip",
                [](const F& fixture, const B& bodyB, QnVector2& hit) { FSHelper::Clip(fixture, bodyB, hit); },
                [](const std::vector<F>& fixtures, const B& bodyB, QnVector2& hit) { FSHelper::Clip(fixtures, bodyB, hit); },
                [](const B& bodyA, const B& bodyB, QnVector2& hit) { FSHelper::Clip(bodyA, bodyB, hit); },
                [](const EnginePoints& border, const B& bodyB, const QnVector2& start, QnVector2& hit) {
                    // Clip is overloaded, so a lambda per signature selects the intended version.
                    // The Clip lambdas return nothing; hit is a mutable reference through which
                    // the result reaches the caller.
                    FSHelper::Clip(border, bodyB, start, hit);
                },
                [](FP x, FP y, FP radius, const B& bodyB, const QnVector2& start, QnVector2& hit) {
                    FSHelper::Clip(x, y, radius, bodyB, start, hit);
                },
                [](const QnVector2& pos, FP degree, const S& shape, const B& bodyB, const QnVector2& start, QnVector2& hit) {
                    // This form and the circle form above both take six arguments, so they differ
                    // by type and not by count: a point comes first here, a number there.
                    FSHelper::Clip(pos, degree, shape, bodyB, start, hit);
                },
                [](FP minX, FP minY, FP maxX, FP maxY, const B& bodyB, const QnVector2& start, QnVector2& hit) {
                    // Four bounds make this the only Clip form with seven arguments.
                    FSHelper::Clip(minX, minY, maxX, maxY, bodyB, start, hit);
                })
        .Static("GetClipPosition", &FSHelper::GetClipPosition);
}

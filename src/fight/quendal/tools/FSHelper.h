#pragma once
// Shape helpers of the physics package: vertex lists in 1/10000 units to convex polygon shapes,
// the shape pools, world outlines of shapes, and the clip position (where an outline first
// overlaps a target body, seen from a start point).
#include <array>
#include <memory>
#include <vector>

#include "fight/quendal/Body.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/ObjectPool.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QnVector2.h"
#include "fight/quendal/Shape.h"
#include "platform/engine/MathTypes.h"

namespace Engine {
class Transform;
class BoxCollider;
class CircleCollider;
class PolygonCollider;
}

namespace Quendal {

// Orders points by x, then by y, each with a tolerance of 0.0001. Equality within a tolerance is
// not transitive, so this is no strict weak ordering: sort with FSHelper::Sort, never std::sort.
class PositionComparer {
public:
    int Compare(const Engine::Vector2& a, const Engine::Vector2& b) const;
};

class FSHelper {
public:
    template <class T>
    using Pool = Physics2D::Common::ObjectPool<T>;

    // Never destroyed: a detached thread may still return shapes at exit.
    static Pool<PolygonShape>& polygonShapePool;
    static Pool<CircleShape>& circleShapePool;
    static Pool<EdgeShape>& edgeShapePool;

    static constexpr int VerticesCapacity = 128;
    // The scratch vertex list the scripts fill, and the scratch values of LocalTranslatedVec3:
    // one of each per thread, so the main and the fight state never share them.
    static thread_local std::array<QnVector2, VerticesCapacity> vertices;
    static thread_local float ang;
    static thread_local float len;
    static thread_local Engine::Vector3 outputV3;
    static const PositionComparer positionComparer;

    // Entry i of vertices = (x, y) * FP.EN4. i outside 0..127 throws std::out_of_range.
    static void SetVertices(int i, int x, int y);
    // The first count points (all when 0) split by Bayazit into pooled polygon shapes. count
    // below 0 or above the list's length throws std::out_of_range.
    static std::vector<std::shared_ptr<PolygonShape>> GetPolygonShapesByVerts(const std::vector<QnVector2>& verts,
                                                                              int count = 0);
    static std::vector<std::shared_ptr<PolygonShape>> GetPolygonShapesByVerts(
        const std::array<QnVector2, VerticesCapacity>& verts, int count = 0);

    // The engine's 2D colliders as shapes. A nil collider, or one whose size, radius or offset
    // the solver could not take, throws std::invalid_argument.
    // A new box of the collider's size (half extents size / 2) centred on its offset, angle 0.
    static std::shared_ptr<PolygonShape> GetBoxShape(const std::shared_ptr<Engine::BoxCollider>& collider);
    // A circle of the collider's radius at its offset (template and working geometry), new or
    // from circleShapePool.
    static std::shared_ptr<CircleShape> GetCircleShape(const std::shared_ptr<Engine::CircleCollider>& collider,
                                                       bool usePool = false);
    // Every path moved by the collider's offset and split like GetPolygonShapesByVerts: the
    // pieces of all paths in path order, new or from polygonShapePool.
    static std::vector<std::shared_ptr<PolygonShape>> GetPolygonShape(
        const std::shared_ptr<Engine::PolygonCollider>& collider, bool usePool = false);

    // Polygon, circle and edge shapes go back to their pools; others are ignored.
    static void ReturnShape(const std::shared_ptr<Shape>& shape);

    // input rotated about the origin by localObj's local z angle (degrees), then moved by its
    // local position.
    static Engine::Vector3 LocalTranslatedVec3(const Engine::Vector3& input, const Engine::Transform& localObj);

    // The shape's outline in world space: polygon vertices placed by (pos, angle in radians); a
    // circle as 12 points every 30 degrees around pos plus its centre; nothing for other shapes.
    static std::vector<Engine::Vector2> GetPoints(const QnVector2& pos, FP angle, const std::shared_ptr<Shape>& shape);

    // Each writes the clip position into hitPoint; (0, 0) when nothing overlaps. A clipping
    // failure throws std::runtime_error (it never reads as no overlap).
    static void Clip(const std::vector<Engine::Vector2>& borderPoints, const std::shared_ptr<Body>& bodyB,
                          const QnVector2& startPos, QnVector2& hitPoint);
    static void Clip(FP minX, FP minY, FP maxX, FP maxY, const std::shared_ptr<Body>& bodyB,
                          const QnVector2& startPos, QnVector2& hitPoint);
    static void Clip(FP x, FP y, FP radius, const std::shared_ptr<Body>& bodyB, const QnVector2& startPos,
                          QnVector2& hitPoint);
    static void Clip(const QnVector2& pos, FP degree, const std::shared_ptr<Shape>& shape,
                          const std::shared_ptr<Body>& bodyB, const QnVector2& startPos, QnVector2& hitPoint);
    static void Clip(const std::shared_ptr<Fixture>& fixture, const std::shared_ptr<Body>& bodyB,
                          QnVector2& hitPoint);
    // An empty list throws std::invalid_argument.
    static void Clip(const std::vector<std::shared_ptr<Fixture>>& fixtures, const std::shared_ptr<Body>& bodyB,
                          QnVector2& hitPoint);
    static void Clip(const std::shared_ptr<Body>& bodyA, const std::shared_ptr<Body>& bodyB, QnVector2& hitPoint);

    // The centre of the first intersection met going from startPos towards endPos; else the
    // mean of all centres; (0, 0) when there are none.
    static void GetClipPosition(const std::vector<std::vector<Engine::Vector2>>& result,
                                     const Engine::Vector2& startPos, const Engine::Vector2& endPos,
                                     QnVector2& hitPoint);

    // A stable merge sort with positionComparer: safe with a comparer that is not transitive.
    static void Sort(std::vector<Engine::Vector2>& points);

private:
    // Appends one polygon shape per convex piece of polygon (Bayazit, invalid pieces dropped,
    // tolerance 0.001). When a shape cannot be set, every pooled shape in shapes goes back to
    // the pool and the error propagates.
    static void AppendConvexShapes(const std::vector<QnVector2>& polygon, bool usePool,
                                   std::vector<std::shared_ptr<PolygonShape>>& shapes);
    // The outline used for clipping: a circle's 12 rim points without the centre.
    static std::vector<Engine::Vector2> ClipOutline(const QnVector2& pos, FP angle, const std::shared_ptr<Shape>& shape);
    static void ClipAgainst(const std::vector<std::vector<Engine::Vector2>>& clips,
                                 const std::shared_ptr<Body>& bodyB, const QnVector2& startPos, QnVector2& hitPoint);
};

}  // namespace Quendal

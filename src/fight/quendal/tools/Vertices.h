#pragma once
// A polygon as a list of package vectors, with the usual polygon helpers, the holes used by the
// decompositions that accept them, and the ear-clipping tools for polygons with holes.
#include <cstdint>
#include <memory>
#include <vector>

#include "fight/quendal/Collision.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

enum class WindingOrder { Clockwise = 0, CounterClockwise = 1 };

// The outcome of CheckPolygon, in the order the checks run.
enum class PolygonError {
    NoError = 0,
    InvalidAmountOfVertices = 1,  // fewer than 3 or more than the solver's 8
    NotFinite = 2,
    SideTooSmall = 3,             // an edge (or two vertices) closer than the solver welds
    AreaTooSmall = 4,
    NotCounterClockWise = 5,
    NotConvex = 6,
};

class Vertices : public std::vector<QnVector2> {
public:
    Vertices() = default;
    explicit Vertices(const std::vector<QnVector2>& points) : std::vector<QnVector2>(points) {}
    explicit Vertices(std::vector<QnVector2>&& points) : std::vector<QnVector2>(std::move(points)) {}

    // Holes of this outline, for the decompositions that accept them (Delauny).
    std::vector<std::shared_ptr<Vertices>> Holes;
    // Replaces Holes; throws std::invalid_argument for a null hole, or for one that is this
    // outline or holds it among its own holes (a cycle of owners would never be freed).
    void SetHoles(std::vector<std::shared_ptr<Vertices>> holes);

    int Count() const { return static_cast<int>(size()); }

    // Positive for counter-clockwise vertices.
    FP GetSignedArea() const;
    FP GetArea() const;
    // The area centroid; the mean of the points when the area is zero.
    QnVector2 GetCentroid() const;
    bool IsCounterClockWise() const;
    void ForceCounterClockWise();
    // Every turn goes the same way (collinear vertices allowed); fewer than 3 points are not convex.
    bool IsConvex() const;
    // No two edges cross or touch except neighbours at their shared vertex.
    bool IsSimple() const;
    // Whether the polygon may become one solver polygon as it is: 3 to 8 vertices, finite, no edge
    // or vertex pair within the solver's weld distance, an area, counter-clockwise and convex.
    PolygonError CheckPolygon() const;
    // 1 inside, 0 on the outline, -1 outside (winding number).
    int PointInPolygon(const QnVector2& point) const;
    // Inside by the sum of the angles the edges subtend (on the outline counts as outside).
    bool PointInPolygonAngle(const QnVector2& point) const;
    int NextIndex(int index) const;
    int PreviousIndex(int index) const;
    QnVector2 NextVertex(int index) const;
    QnVector2 PreviousVertex(int index) const;
    // The interval the polygon covers on the axis (dot products with it).
    void ProjectToAxis(const QnVector2& axis, FP& min, FP& max) const;
    AABB GetAABB() const;

    // ---- polygons with holes (ear clipping with hole bridges)
    static WindingOrder DetermineWindingOrder(const std::vector<QnVector2>& vertices);
    // The first vertex stays in place, the others follow in reverse order.
    static std::vector<QnVector2> ReverseWindingOrder(const std::vector<QnVector2>& vertices);
    static std::vector<QnVector2> EnsureWindingOrder(const std::vector<QnVector2>& vertices,
                                                     WindingOrder windingOrder);
    // Ear clipping: outputVertices is the input counter-clockwise, indices three per triangle
    // (counter-clockwise, reversed for Clockwise). At most 32767 vertices (16-bit indices).
    static void Triangulate(const std::vector<QnVector2>& inputVertices, WindingOrder desiredWindingOrder,
                            std::vector<QnVector2>& outputVertices, std::vector<int16_t>& indices);
    // One outline: the shape with the hole joined to it through a bridge. Progress goes to stdout.
    static std::vector<QnVector2> CutHoleInShape(const std::vector<QnVector2>& shapeVerts,
                                                 const std::vector<QnVector2>& holeVerts);

    // The bridge alone: the joined outline, the index of the bridge vertex in the
    // counter-clockwise shape and of the starting vertex in the clockwise hole. Silent.
    struct Bridge {
        std::vector<QnVector2> outline;
        int shapeIndex = -1;
        int holeIndex = -1;
    };
    static Bridge BridgeHole(const std::vector<QnVector2>& shapeVerts, const std::vector<QnVector2>& holeVerts);
};

}  // namespace Quendal

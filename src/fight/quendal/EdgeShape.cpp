/*
 * Implements a line segment whose ray casts and bounds are answered by a temporary b2EdgeShape,
 * after the geometry and arguments are checked. Vertex1 and Vertex2 are the working ends, and the
 * Origin pair is the template RebuildFromOrigin scales from. Mass is worked out here without the
 * solver, as a segment has none.
 */
#include "fight/quendal/EdgeShape.h"

#include <algorithm>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"

namespace Quendal {

using detail::FromB2;
using detail::ToB2;

EdgeShape::EdgeShape() : Shape(Quendal::ShapeType::Edge, Settings::PolygonRadius) {}

EdgeShape::EdgeShape(const QnVector2& start, const QnVector2& end) : EdgeShape() { Set(start, end); }

// Resets the neighbour flags as well, because neighbours of the old segment do not fit the new
// one. Until both are set again the edge collides from both sides.
void EdgeShape::Set(const QnVector2& start, const QnVector2& end) {
    Vertex1 = OriginVertex1 = start;
    Vertex2 = OriginVertex2 = end;
    HasVertex0 = HasVertex3 = false;
}

void EdgeShape::GetVertexOffset(const QnVector2& offset, FP angle, QnVector2& v1, QnVector2& v2) const {
    v1 = RotateV2(Vertex1, angle) + offset;
    v2 = RotateV2(Vertex2, angle) + offset;
}

QnVector2 EdgeShape::RotateV2(const QnVector2& v, FP angle) { return MathUtils::Mul(Rot(angle), v); }

// Leaves both ends at zero, a segment of no length that GeometryError rejects until Set is called
// again.
void EdgeShape::Clear() {
    Vertex0 = Vertex1 = Vertex2 = Vertex3 = QnVector2::zero;
    OriginVertex1 = OriginVertex2 = QnVector2::zero;
    HasVertex0 = HasVertex3 = false;
}

std::string EdgeShape::GeometryError() const {
    if (!detail::Finite(Vertex1) || !detail::Finite(Vertex2) || !detail::Finite(Vertex0) || !detail::Finite(Vertex3))
        return "edge vertices must be finite numbers";
    // Comparing squares avoids a square root: a length of 0.004 gives 0.000016, which is not above
    // 0.000025, so it is refused.
    if (!(b2DistanceSquared(ToB2(Vertex1), ToB2(Vertex2)) > b2_linearSlop * b2_linearSlop))
        return "an edge must be longer than 0.005";
    return {};
}

namespace {
b2EdgeShape ToB2Edge(const EdgeShape& e) {
    b2EdgeShape s;
    // The solver's ghost vertices make an edge one-sided; with both present it is one.
    if (e.HasVertex0 && e.HasVertex3) s.SetOneSided(ToB2(e.Vertex0), ToB2(e.Vertex1), ToB2(e.Vertex2), ToB2(e.Vertex3));
    else s.SetTwoSided(ToB2(e.Vertex1), ToB2(e.Vertex2));
    return s;
}
}  // namespace

bool EdgeShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                        int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    CheckRay(input);
    return detail::RayCastB2(ToB2Edge(*this), output, input, xf, 0);
}

void EdgeShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    b2AABB box;
    ToB2Edge(*this).ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

// The centre is the midpoint, so ends at x = 1 and x = 3 give 2. Density has no effect.
void EdgeShape::ComputeMass(MassData& massData, FP density) const {
    massData.Mass = FP::Zero;
    massData.Center = (Vertex1 + Vertex2) * FP::Half;
    massData.Inertia = FP::Zero;
}

std::string EdgeShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                         const QnVector2& bodyScale, const QnVector2& shapeScale) {
    // The body scale stretches where the shape sits on the body; the shape scale is applied to the
    // end points themselves.
    QnVector2 offset(localPosition.x * bodyScale.x, localPosition.y * bodyScale.y);
    EdgeShape candidate(*this);
    candidate.Vertex1 = detail::Place(OriginVertex1, shapeScale, localRot, offset);
    candidate.Vertex2 = detail::Place(OriginVertex2, shapeScale, localRot, offset);
    // A reflection flips which side of the line from Vertex1 to Vertex2 counts as its right.
    // Swapping the ends restores it, which matters for one-sided edges.
    if (detail::Mirrored(shapeScale)) std::swap(candidate.Vertex1, candidate.Vertex2);
    std::string error = candidate.GeometryError();
    if (!error.empty()) return error;
    // Reached after the candidate has passed, so a failed rebuild keeps the previous ends.
    Vertex1 = candidate.Vertex1;
    Vertex2 = candidate.Vertex2;
    return {};
}

}  // namespace Quendal

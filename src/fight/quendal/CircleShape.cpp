/*
 * Answers the geometric queries on a circle by handing them to Box2D. Point tests, ray casts,
 * bounds and mass share one path: check the working geometry and the call's arguments, build a
 * temporary b2CircleShape from Position and the radius, query it and convert the result back. The
 * origin fields hold the unscaled template, from which RebuildFromOrigin derives new working
 * geometry.
 */
#include "fight/quendal/CircleShape.h"

#include "fight/quendal/B2Convert.h"

namespace Quendal {

using detail::FromB2;
using detail::ToB2;

CircleShape::CircleShape(FP radius, const QnVector2& position) : Shape(Quendal::ShapeType::Circle, radius) {
    Position = position;
    _originPosition = position;
    _originRadius = radius;
}

void CircleShape::SetOrigin(const QnVector2& position, FP radius) {
    _originPosition = position;
    _originRadius = radius;
    Position = position;
    _radius = radius;
}

std::string CircleShape::GeometryError() const {
    if (!detail::Finite(Position) || !detail::Finite(_radius)) return "circle position and radius must be finite";
    // Compares the plain floats, because FP's own ordering drops whatever lies below 2^-32: a
    // radius of 1e-11 passes here but would equal zero as an FP.
    if (!(_radius._floatValue > 0.0f)) return "a circle radius must be greater than 0";
    return {};
}

namespace {
b2CircleShape ToB2Circle(const CircleShape& c) {
    b2CircleShape s;
    s.m_p = ToB2(c.Position);
    s.m_radius = c.Radius()._floatValue;
    return s;
}
}  // namespace

bool CircleShape::TestPoint(const Transform& xf, const QnVector2& point) const {
    CheckGeometry();
    return ToB2Circle(*this).TestPoint(ToB2(xf), ToB2(point));
}

bool CircleShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                          int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    CheckRay(input);
    return detail::RayCastB2(ToB2Circle(*this), output, input, xf, 0);
}

void CircleShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    b2AABB box;
    ToB2Circle(*this).ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

void CircleShape::ComputeMass(MassData& massData, FP density) const {
    CheckGeometry();
    b2MassData m;
    ToB2Circle(*this).ComputeMass(&m, density._floatValue);
    detail::MassFromB2(m, massData);
}

std::string CircleShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                           const QnVector2& bodyScale, const QnVector2& shapeScale) {
    // With localPosition.x 1, origin x 2 and bodyScale.x 2 the centre lands at x = 6. An origin
    // radius of 1.5 with shapeScale.x -2 gives 3, as Abs drops the sign.
    QnVector2 centre((localPosition.x + _originPosition.x) * bodyScale.x,
                     (localPosition.y + _originPosition.y) * bodyScale.y);
    FP radius = FP::Abs(_originRadius * shapeScale.x);
    // The new values are tried on a copy first, so a rejected scale returns its message and leaves
    // this circle as it was.
    CircleShape candidate(*this);
    candidate.Position = centre;
    candidate._radius = radius;
    std::string error = candidate.GeometryError();
    if (!error.empty()) return error;
    Position = centre;
    _radius = radius;
    return {};
}

}  // namespace Quendal

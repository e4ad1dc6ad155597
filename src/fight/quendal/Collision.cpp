/*
 * Implements the box operations: validity, union, containment and ray casting. The comparisons go
 * through FP's ordering, while the ray cast copies box and ray into Box2D types and lets the
 * solver clip the ray.
 */
#include "fight/quendal/Collision.h"

#include <box2d/b2_collision.h>

namespace Quendal {

FP AABB::GetPerimeter() const {
    FP wx = UpperBound.x - LowerBound.x, wy = UpperBound.y - LowerBound.y;
    return FP::Two * (wx + wy);
}

// Finiteness needs its own test because FP orders NaN as 0: a NaN corner gives a NaN difference,
// which would pass the >= Zero checks.
bool AABB::IsValid() const {
    auto finite = [](FP v) { return std::isfinite(v._floatValue); };
    QnVector2 d = UpperBound - LowerBound;
    return d.x >= FP::Zero && d.y >= FP::Zero && finite(LowerBound.x) && finite(LowerBound.y) &&
           finite(UpperBound.x) && finite(UpperBound.y);
}

void AABB::Combine(const AABB& aabb) {
    LowerBound = QnVector2::Min(LowerBound, aabb.LowerBound);
    UpperBound = QnVector2::Max(UpperBound, aabb.UpperBound);
}

void AABB::Combine(const AABB& a, const AABB& b) {
    LowerBound = QnVector2::Min(a.LowerBound, b.LowerBound);
    UpperBound = QnVector2::Max(a.UpperBound, b.UpperBound);
}

bool AABB::Contains(const AABB& aabb) const {
    return LowerBound.x <= aabb.LowerBound.x && LowerBound.y <= aabb.LowerBound.y &&
           aabb.UpperBound.x <= UpperBound.x && aabb.UpperBound.y <= UpperBound.y;
}

// On a miss output keeps its old contents. Box2D also reports a miss for a ray that starts inside
// the box.
bool AABB::RayCast(RayCastOutput& output, const RayCastInput& input) const {
    b2AABB box;
    box.lowerBound.Set(LowerBound.x._floatValue, LowerBound.y._floatValue);
    box.upperBound.Set(UpperBound.x._floatValue, UpperBound.y._floatValue);
    b2RayCastInput in;
    in.p1.Set(input.P1.x._floatValue, input.P1.y._floatValue);
    in.p2.Set(input.P2.x._floatValue, input.P2.y._floatValue);
    in.maxFraction = input.MaxFraction._floatValue;
    b2RayCastOutput out;
    if (!box.RayCast(&out, in)) return false;
    output.Fraction = FP(out.fraction);
    output.Normal = {FP(out.normal.x), FP(out.normal.y)};
    return true;
}

}  // namespace Quendal

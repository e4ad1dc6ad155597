/*
 * Holds plain data passed between the shapes, the contacts and their callers. The structs carry no
 * link to solver memory, so they can be copied and kept freely.
 */
#pragma once
// Value types of the collision core: boxes, rays, mass and contact manifolds.
#include <array>
#include <cstdint>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

struct RayCastInput {
    QnVector2 P1, P2;
    // The ray ends at P1 + MaxFraction * (P2 - P1), so 0.5 stops it halfway to P2.
    FP MaxFraction = FP::One;
};

struct RayCastOutput {
    FP Fraction;
    QnVector2 Normal;
};

struct AABB {
    QnVector2 LowerBound, UpperBound;

    AABB() = default;
    AABB(const QnVector2& min, const QnVector2& max) : LowerBound(min), UpperBound(max) {}

    QnVector2 GetCenter() const { return (LowerBound + UpperBound) * FP::Half; }
    // These are half sizes: a box from x = 0 to x = 4 has an extent of 2.
    QnVector2 GetExtents() const { return (UpperBound - LowerBound) * FP::Half; }
    FP GetPerimeter() const;
    bool IsValid() const;
    void Combine(const AABB& aabb);
    void Combine(const AABB& a, const AABB& b);
    bool Contains(const AABB& aabb) const;
    bool RayCast(RayCastOutput& output, const RayCastInput& input) const;
};

struct MassData {
    FP Mass;
    QnVector2 Center;
    FP Inertia;
};

// The numbers must match b2Manifold::Type, because Contact::Manifold casts one to the other.
enum class ManifoldType { Circles = 0, FaceA = 1, FaceB = 2 };

struct ManifoldPoint {
    QnVector2 LocalPoint;
    FP NormalImpulse;
    FP TangentImpulse;
    uint32_t Id = 0;
};

struct Manifold {
    std::array<ManifoldPoint, 2> Points{};
    QnVector2 LocalNormal;
    QnVector2 LocalPoint;
    ManifoldType Type = ManifoldType::Circles;
    // Says how many leading entries of Points are filled, from 0 to 2.
    int PointCount = 0;
};

}  // namespace Quendal

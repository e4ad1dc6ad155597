/*
 * Declares a circle shape that keeps two sets of geometry: the working position and radius that
 * queries use, and an origin template. SetOrigin writes both sets, while RebuildFromOrigin reads
 * the template and replaces the working set.
 */
#pragma once
// A circle: a radius around a position.
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Shape.h"

namespace Quendal {

class CircleShape : public Shape {
public:
    explicit CircleShape(FP radius = FP::One, const QnVector2& position = QnVector2::zero);

    QnVector2 Position;
    // The template stays untouched by RebuildFromOrigin, so scaling does not compound: radius 1
    // rebuilt twice at scale 2 is 2, not 4.
    QnVector2 _originPosition;
    FP _originRadius;

    // Stores the template (and the working geometry).
    void SetOrigin(const QnVector2& position, FP radius);
    void Set(const QnVector2& position, FP radius) { SetOrigin(position, radius); }

    // The copy carries the template along with the working geometry, so it can be rebuilt on its
    // own.
    std::shared_ptr<Shape> Clone() const override { return std::make_shared<CircleShape>(*this); }
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform& xf, const QnVector2& point) const override;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const override;
    void ComputeMass(MassData& massData, FP density) const override;
    std::string GeometryError() const override;
    std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot, const QnVector2& bodyScale,
                                  const QnVector2& shapeScale) override;
};

}  // namespace Quendal

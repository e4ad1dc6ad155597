/*
 * Declares the segment shape with its working vertices, its template ends and two optional
 * neighbours. Set writes the working ends and the template together; RebuildFromOrigin later
 * changes the working ends alone.
 */
#pragma once
// A line segment with optional neighbouring vertices for smooth collisions.
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Shape.h"

namespace Quendal {

class EdgeShape : public Shape {
public:
    EdgeShape();
    EdgeShape(const QnVector2& start, const QnVector2& end);

    QnVector2 Vertex0, Vertex1, Vertex2, Vertex3;
    // Both flags must be true for the neighbours to reach the solver. With one or none, the edge
    // is passed on as two-sided and Vertex0 and Vertex3 are ignored, though GeometryError still
    // wants them finite.
    bool HasVertex0 = false, HasVertex3 = false;
    // Unscaled ends, kept so that repeated rebuilds start from the same values.
    QnVector2 OriginVertex1, OriginVertex2;

    void Set(const QnVector2& start, const QnVector2& end);
    void SetOrigin(const QnVector2& start, const QnVector2& end) { Set(start, end); }
    // The end points rotated by angle (radians) and moved by offset.
    void GetVertexOffset(const QnVector2& offset, FP angle, QnVector2& v1, QnVector2& v2) const;
    static QnVector2 RotateV2(const QnVector2& v, FP angle);
    void Clear();

    std::shared_ptr<Shape> Clone() const override { return std::make_shared<EdgeShape>(*this); }
    int GetChildCount() const override { return 1; }
    // A segment encloses no area, so no point can be inside it.
    bool TestPoint(const Transform& xf, const QnVector2& point) const override { return false; }
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const override;
    void ComputeMass(MassData& massData, FP density) const override;
    std::string GeometryError() const override;
    std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot, const QnVector2& bodyScale,
                                  const QnVector2& shapeScale) override;
};

}  // namespace Quendal

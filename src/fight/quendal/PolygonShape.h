#pragma once
// A convex polygon of 3 to 32 vertices, handed to the solver in pieces of at most 8.
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Shape.h"

namespace Quendal {

class PolygonShape : public Shape {
public:
    PolygonShape();
    explicit PolygonShape(const std::vector<QnVector2>& vertices);

    std::vector<QnVector2> Vertices;
    std::vector<QnVector2> Normals;
    QnVector2 Centroid;
    std::vector<QnVector2> OriginVertices;
    std::vector<QnVector2> OriginNormals;
    QnVector2 OriginCentroid;

    int Count() const { return static_cast<int>(Vertices.size()); }
    const std::vector<QnVector2>& GetVertices() const { return Vertices; }

    // The convex hull of 3 to 32 points, counter-clockwise, into the working and template arrays.
    void Set(const std::vector<QnVector2>& vertices);
    // Stores nothing: Set fills the template.
    void SetOrigin(const std::vector<QnVector2>&) {}
    void SetAsBox(FP hx, FP hy);
    void SetAsBox(FP hx, FP hy, const QnVector2& center, FP angle);
    // Replaces the working vertices (kept in their order) and recomputes normals and centroid.
    void UpdateVertices(const std::vector<QnVector2>& vertices);
    void UpdateNormals();
    // Whether the working polygon is convex and counter-clockwise.
    bool Validate() const;
    // The point of the polygon (local frame) nearest to a local point; the point itself inside.
    QnVector2 ClosestPoint(const QnVector2& point) const;
    // Drops every vertex (the pool's reset).
    void Clear();

    std::shared_ptr<Shape> Clone() const override { return std::make_shared<PolygonShape>(*this); }
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform& xf, const QnVector2& point) const override;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const override;
    void ComputeMass(MassData& massData, FP density) const override;
    std::string GeometryError() const override;
    std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot, const QnVector2& bodyScale,
                                  const QnVector2& shapeScale) override;

    // Convex pieces of at most 8 vertices sharing vertex 0 (the solver's limit).
    static std::vector<std::vector<QnVector2>> SplitPieces(const std::vector<QnVector2>& vertices);
};

}  // namespace Quendal

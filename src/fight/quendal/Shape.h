#pragma once
// Collision shapes. Each keeps an unscaled template beside its working geometry; a fixture
// rebuilds the working geometry from the template with its local transform and scale.
// Every operation that reaches the solver checks the geometry first and throws
// std::invalid_argument with the reason instead of letting bad geometry through.
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Collision.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/QnVector2.h"
#include "fight/quendal/Settings.h"

namespace Quendal {

enum class ShapeType { Unknown = -1, Circle = 0, Edge = 1, Polygon = 2, Chain = 3, TypeCount = 4 };

class Shape {
public:
    virtual ~Shape() = default;

    Quendal::ShapeType ShapeType() const { return _shapeType; }
    FP Radius() const { return _radius; }
    void Radius(FP r) { _radius = r; }

    virtual std::shared_ptr<Shape> Clone() const = 0;
    virtual int GetChildCount() const = 0;
    virtual bool TestPoint(const Transform& xf, const QnVector2& point) const = 0;
    virtual bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                         int childIndex) const = 0;
    virtual void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const = 0;
    virtual void ComputeMass(MassData& massData, FP density) const = 0;

    // Empty when the working geometry may go to the solver, else the reason.
    virtual std::string GeometryError() const = 0;
    // Rebuilds the working geometry from the template: points are scaled by shapeScale, rotated
    // by localRot and moved by offset. Returns the reason and keeps the old geometry when the
    // result would be unfit for the solver.
    virtual std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                          const QnVector2& bodyScale, const QnVector2& shapeScale) = 0;

protected:
    explicit Shape(Quendal::ShapeType type, FP radius) : _shapeType(type), _radius(radius) {}
    void CheckGeometry() const;
    static void CheckChild(int childIndex, int count);
    static void CheckRay(const RayCastInput& input);

    Quendal::ShapeType _shapeType;
    FP _radius;
};

class CircleShape : public Shape {
public:
    explicit CircleShape(FP radius = FP::One, const QnVector2& position = QnVector2::zero);

    QnVector2 Position;
    QnVector2 _originPosition;
    FP _originRadius;

    // Stores the template (and the working geometry).
    void SetOrigin(const QnVector2& position, FP radius);
    void Set(const QnVector2& position, FP radius) { SetOrigin(position, radius); }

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

class EdgeShape : public Shape {
public:
    EdgeShape();
    EdgeShape(const QnVector2& start, const QnVector2& end);

    QnVector2 Vertex0, Vertex1, Vertex2, Vertex3;
    bool HasVertex0 = false, HasVertex3 = false;
    QnVector2 OriginVertex1, OriginVertex2;

    void Set(const QnVector2& start, const QnVector2& end);
    void SetOrigin(const QnVector2& start, const QnVector2& end) { Set(start, end); }
    // The end points rotated by angle (radians) and moved by offset.
    void GetVertexOffset(const QnVector2& offset, FP angle, QnVector2& v1, QnVector2& v2) const;
    static QnVector2 RotateV2(const QnVector2& v, FP angle);
    void Clear();

    std::shared_ptr<Shape> Clone() const override { return std::make_shared<EdgeShape>(*this); }
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform& xf, const QnVector2& point) const override { return false; }
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const override;
    void ComputeMass(MassData& massData, FP density) const override;
    std::string GeometryError() const override;
    std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot, const QnVector2& bodyScale,
                                  const QnVector2& shapeScale) override;
};

// A chain of one-sided edges (the solid side is to the right of the direction of travel).
class ChainShape : public Shape {
public:
    ChainShape();

    std::vector<QnVector2> Vertices;
    std::vector<QnVector2> OriginVertices;
    QnVector2 PrevVertex, NextVertex;
    bool HasPrevVertex = false, HasNextVertex = false;
    bool IsLoop = false;

    int Count() const { return static_cast<int>(Vertices.size()); }
    void CreateChain(const std::vector<QnVector2>& vertices);
    void CreateLoop(const std::vector<QnVector2>& vertices);
    // The working vertices and the template; the loop and the ghost vertices stay as they are.
    void Set(const std::vector<QnVector2>& vertices);
    // The template only (a fixture rebuilds the working vertices from it).
    void SetOrigin(const std::vector<QnVector2>& vertices);
    void Clear();
    void SetPrevVertex(const QnVector2& v) { PrevVertex = v; HasPrevVertex = true; }
    void SetNextVertex(const QnVector2& v) { NextVertex = v; HasNextVertex = true; }
    void GetChildEdge(EdgeShape& edge, int index) const;

    std::shared_ptr<Shape> Clone() const override { return std::make_shared<ChainShape>(*this); }
    int GetChildCount() const override;
    bool TestPoint(const Transform& xf, const QnVector2& point) const override { return false; }
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const override;
    void ComputeMass(MassData& massData, FP density) const override;
    std::string GeometryError() const override;
    std::string RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot, const QnVector2& bodyScale,
                                  const QnVector2& shapeScale) override;

    // The ghost vertices handed to the solver (given ones, else extrapolated).
    QnVector2 SolverPrevVertex() const;
    QnVector2 SolverNextVertex() const;
};

}  // namespace Quendal

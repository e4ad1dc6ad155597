#pragma once
// A chain of one-sided edges (the solid side is to the right of the direction of travel).
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/Shape.h"

namespace Quendal {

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

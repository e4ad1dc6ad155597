#pragma once
// The collision shapes' base (each shape has its own file). Each keeps an unscaled template
// beside its working geometry; a fixture rebuilds the working geometry from the template with
// its local transform and scale. Every operation that reaches the solver checks the geometry
// first and throws std::invalid_argument with the reason instead of letting bad geometry through.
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

}  // namespace Quendal

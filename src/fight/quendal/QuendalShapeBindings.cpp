/*
 * Opens the collision side of the physics package to Lua: small value types, the MathUtils
 * functions, and the shape classes. Values such as Transform, AABB and MassData are built and
 * returned by value, while shapes are created with make_shared and held through shared pointers. A
 * typical query takes a shape, a Transform and perhaps a RayCastInput, runs the C++ function on a
 * local out-parameter, and returns the filled local to the script. The value types are registered
 * ahead of the shapes that use them, and the vector bindings ahead of both.
 */
#include "fight/quendal/QuendalBindings.h"

#include <stdexcept>
#include <tuple>
#include <vector>

#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/Shape.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// Most of these types have an empty constructor next to a filled one, and the number of arguments
// decides: Rot() against Rot(angle), or Transform() against Transform(p, q). A position without a
// rotation fits neither Transform form.
void RegisterCoreValues(LuaEnv& env) {
    Class<Rot>(env, "Quendal.Rot")
        .Constructor([]() { return Rot(); }, [](FP angle) { return Rot(angle); })
        .Field("s", &Rot::s)
        .Field("c", &Rot::c)
        .Method("Set", &Rot::Set)
        .Method("SetIdentity", &Rot::SetIdentity)
        .Method("GetAngle", &Rot::GetAngle)
        .Method("GetXAxis", &Rot::GetXAxis)
        .Method("GetYAxis", &Rot::GetYAxis);

    Class<Transform>(env, "Quendal.Transform")
        .Constructor([]() { return Transform(); },
                     [](const QnVector2& p, const Rot& q) { return Transform(p, q); })
        .Field("p", &Transform::p)
        .Field("q", &Transform::q)
        .Method("Set", &Transform::Set)
        .Method("SetIdentity", &Transform::SetIdentity);

    Class<Mat22>(env, "Quendal.Mat22")
        .Constructor([]() { return Mat22(); }, [](const QnVector2& c1, const QnVector2& c2) { return Mat22(c1, c2); })
        .Field("ex", &Mat22::ex)
        .Field("ey", &Mat22::ey)
        .Method("GetInverse", &Mat22::GetInverse)
        .Method("Solve", &Mat22::Solve);

    // Both forms of Combine change the box they are called on and return nothing: a:Combine(o)
    // works with one other box, a:Combine(x, y) with two.
    Class<AABB>(env, "Quendal.AABB")
        .Constructor([]() { return AABB(); }, [](const QnVector2& lo, const QnVector2& hi) { return AABB(lo, hi); })
        .Field("LowerBound", &AABB::LowerBound)
        .Field("UpperBound", &AABB::UpperBound)
        .Method("GetCenter", &AABB::GetCenter)
        .Method("GetExtents", &AABB::GetExtents)
        .Method("GetPerimeter", &AABB::GetPerimeter)
        .Method("IsValid", &AABB::IsValid)
        .Method("Combine", [](AABB& a, const AABB& o) { a.Combine(o); },
                [](AABB& a, const AABB& x, const AABB& y) { a.Combine(x, y); })
        .Method("Contains", &AABB::Contains)
        .Method("RayCast", [](AABB& a, const RayCastInput& in) {
            // The C++ call fills out and returns a flag, so Lua gets two results, as in local hit,
            // out = box:RayCast(input). The second is an object even on a miss, never nil, so a
            // script must test hit before it reads Fraction or Normal.
            RayCastOutput out;
            bool hit = a.RayCast(out, in);
            return std::tuple(hit, out);
        });

    Class<RayCastInput>(env, "Quendal.RayCastInput")
        .Constructor([]() { return RayCastInput(); })
        .Field("P1", &RayCastInput::P1)
        .Field("P2", &RayCastInput::P2)
        .Field("MaxFraction", &RayCastInput::MaxFraction);
    Class<RayCastOutput>(env, "Quendal.RayCastOutput")
        .Constructor([]() { return RayCastOutput(); })
        .Field("Fraction", &RayCastOutput::Fraction)
        .Field("Normal", &RayCastOutput::Normal);
    Class<MassData>(env, "Quendal.MassData")
        .Constructor([]() { return MassData(); })
        .Field("Mass", &MassData::Mass)
        .Field("Center", &MassData::Center)
        .Field("Inertia", &MassData::Inertia);
    // No constructor is bound, so scripts meet these objects as elements of Manifold.Points rather
    // than making their own.
    Class<ManifoldPoint>(env, "Quendal.ManifoldPoint")
        .Field("LocalPoint", &ManifoldPoint::LocalPoint)
        .Field("NormalImpulse", &ManifoldPoint::NormalImpulse)
        .Field("TangentImpulse", &ManifoldPoint::TangentImpulse)
        .Field("Id", &ManifoldPoint::Id);
    Class<Manifold>(env, "Quendal.Manifold")
        .Constructor([]() { return Manifold(); })
        .Field("LocalNormal", &Manifold::LocalNormal)
        .Field("LocalPoint", &Manifold::LocalPoint)
        .Field("PointCount", &Manifold::PointCount)
        .Field("Type", &Manifold::Type)
        .Getter("Points", [](Manifold& m) {
            // Copies the whole Points container, whatever PointCount says, so a script should read
            // only the first PointCount entries. Since the list is a new one on each read, adding
            // to it or replacing entries in it leaves the manifold as it was.
            return std::vector<ManifoldPoint>(m.Points.begin(), m.Points.end());
        });
    Class<Filter>(env, "Quendal.Filter")
        .Constructor([]() { return Filter(); })
        .Field("CategoryBits", &Filter::CategoryBits)
        .Field("MaskBits", &Filter::MaskBits)
        .Field("GroupIndex", &Filter::GroupIndex);

    // Overloads are chosen by argument type, and order matters: Cross(v, 2) and Cross(2, v) call
    // different C++ functions. Mul and MulT accept the same five operand pairs, so a pair added to
    // one probably belongs in the other too. Clamp wants three FPs or three QnVector2s; a vector
    // with scalar limits matches neither form.
    Class<MathUtils>(env, "Quendal.MathUtils")
        .Static("Area", &MathUtils::Area)
        .Static("Clamp", [](FP a, FP lo, FP hi) { return MathUtils::Clamp(a, lo, hi); },
                [](const QnVector2& a, const QnVector2& lo, const QnVector2& hi) { return MathUtils::Clamp(a, lo, hi); })
        .Static("Cross", [](const QnVector2& a, const QnVector2& b) { return MathUtils::Cross(a, b); },
                [](const QnVector2& a, FP s) { return MathUtils::Cross(a, s); },
                [](FP s, const QnVector2& a) { return MathUtils::Cross(s, a); })
        .Static("Mul", [](const Mat22& m, const QnVector2& v) { return MathUtils::Mul(m, v); },
                [](const Transform& t, const QnVector2& v) { return MathUtils::Mul(t, v); },
                [](const Rot& q, const QnVector2& v) { return MathUtils::Mul(q, v); },
                [](const Rot& q, const Rot& r) { return MathUtils::Mul(q, r); },
                [](const Transform& a, const Transform& b) { return MathUtils::Mul(a, b); })
        .Static("MulT", [](const Mat22& m, const QnVector2& v) { return MathUtils::MulT(m, v); },
                [](const Transform& t, const QnVector2& v) { return MathUtils::MulT(t, v); },
                [](const Rot& q, const QnVector2& v) { return MathUtils::MulT(q, v); },
                [](const Rot& q, const Rot& r) { return MathUtils::MulT(q, r); },
                [](const Transform& a, const Transform& b) { return MathUtils::MulT(a, b); })
        .Static("Mul22", &MathUtils::Mul22)
        .Static("IsCollinear", [](const QnVector2& a, const QnVector2& b, const QnVector2& c,
                                  std::optional<FP> tolerance) {
            // Leaving out the tolerance means FP::Zero, so a script working with rounded
            // coordinates should pass a tolerance of its own.
            return MathUtils::IsCollinear(a, b, c, tolerance.value_or(FP::Zero));
        })
        .Static("VectorAngle", &MathUtils::VectorAngle)
        .Static("FPEquals", [](FP a, FP b) { return MathUtils::FPEquals(a, b); },
                [](FP a, FP b, FP delta) { return MathUtils::FPEquals(a, b, delta); })
        .Static("FPInRange", &MathUtils::FPInRange)
        .Static("IsPowerOfTwo", &MathUtils::IsPowerOfTwo)
        .Static("NextPowerOfTwo", &MathUtils::NextPowerOfTwo);
}

void RegisterShapes(LuaEnv& env) {
    // Shape has no constructor of its own here; scripts create one of the four classes below,
    // which take over these members through Base<Shape>. Radius is bound with the same name twice,
    // once as getter and once as setter.
    Class<Shape>(env, "Quendal.Shape")
        .Getter("ShapeType", &Shape::ShapeType)
        .Property("Radius", &Shape::Radius, &Shape::Radius)
        .Method("Clone", &Shape::Clone)
        .Method("GetChildCount", &Shape::GetChildCount)
        .Method("TestPoint", &Shape::TestPoint)
        .Method("RayCast", [](Shape& s, const RayCastInput& in, const Transform& xf, std::optional<int> child) {
            // The child index goes to C++ unshifted, so it counts from 0 and not from 1 as Lua
            // lists do: child 1 is the second one. Left out, it is 0. As with the AABB ray cast,
            // the first result tells whether the second means anything.
            RayCastOutput out;
            bool hit = s.RayCast(out, in, xf, child.value_or(0));
            return std::tuple(hit, out);
        })
        .Method("ComputeAABB", [](Shape& s, const Transform& xf, std::optional<int> child) {
            // Without a child index the box is that of child 0, not of the whole shape. For a
            // chain with several children, a script can loop from 0 to GetChildCount() - 1 and
            // merge the boxes with Combine.
            AABB box;
            s.ComputeAABB(box, xf, child.value_or(0));
            return box;
        })
        .Method("ComputeMass", [](Shape& s, FP density) {
            // The result is a separate MassData, so changing it in a script does not touch the
            // shape.
            MassData m;
            s.ComputeMass(m, density);
            return m;
        });

    Class<CircleShape>(env, "Quendal.CircleShape")
        .Base<Shape>()
        .Constructor([](std::optional<FP> radius, std::optional<QnVector2> position) {
            // CircleShape() gives radius 1 at the zero vector, and CircleShape(3) changes only the
            // radius. The position is the second argument, so it cannot be given alone in first
            // place.
            return std::make_shared<CircleShape>(radius.value_or(FP::One), position.value_or(QnVector2::zero));
        })
        .Field("Position", &CircleShape::Position)
        .Field("_originPosition", &CircleShape::_originPosition)
        .Field("_originRadius", &CircleShape::_originRadius)
        .Method("SetOrigin", &CircleShape::SetOrigin)
        .Method("Set", &CircleShape::Set);

    // The vertex, normal and centroid members are read-only because they belong together:
    // assigning one alone would leave the others describing a different polygon. Scripts change
    // the outline through methods such as Set and SetAsBox.
    Class<PolygonShape>(env, "Quendal.PolygonShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<PolygonShape>(); },
                     [](const std::vector<QnVector2>& v) { return std::make_shared<PolygonShape>(v); })
        .ReadOnlyField("Vertices", &PolygonShape::Vertices)
        .ReadOnlyField("Normals", &PolygonShape::Normals)
        .ReadOnlyField("Centroid", &PolygonShape::Centroid)
        .ReadOnlyField("OriginVertices", &PolygonShape::OriginVertices)
        .ReadOnlyField("OriginNormals", &PolygonShape::OriginNormals)
        .ReadOnlyField("OriginCentroid", &PolygonShape::OriginCentroid)
        .Getter("Count", &PolygonShape::Count)
        .Method("GetVertices", &PolygonShape::GetVertices)
        .Method("Set", &PolygonShape::Set)
        .Method("SetOrigin", &PolygonShape::SetOrigin)
        .Method("SetAsBox", [](PolygonShape& p, FP hx, FP hy) { p.SetAsBox(hx, hy); },
                [](PolygonShape& p, FP hx, FP hy, const QnVector2& center, FP angle) {
                    // This form needs both extra arguments. SetAsBox(hx, hy, center) matches
                    // neither overload, so an unrotated box away from the origin is written with
                    // an angle of 0.
                    p.SetAsBox(hx, hy, center, angle);
                })
        .Method("UpdateVertices", &PolygonShape::UpdateVertices)
        .Method("UpdateNormals", &PolygonShape::UpdateNormals)
        .Method("Validate", &PolygonShape::Validate)
        .Method("ClosestPoint", &PolygonShape::ClosestPoint)
        .Method("Clear", &PolygonShape::Clear);

    // Unlike the polygon's, these vertices can be assigned directly. Each field stands alone:
    // writing Vertex0 does not switch on HasVertex0, and writing Vertex1 leaves OriginVertex1 as
    // it was, so a script has to keep such pairs in step itself.
    Class<EdgeShape>(env, "Quendal.EdgeShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<EdgeShape>(); },
                     [](const QnVector2& a, const QnVector2& b) { return std::make_shared<EdgeShape>(a, b); })
        .Field("Vertex0", &EdgeShape::Vertex0)
        .Field("Vertex1", &EdgeShape::Vertex1)
        .Field("Vertex2", &EdgeShape::Vertex2)
        .Field("Vertex3", &EdgeShape::Vertex3)
        .Field("HasVertex0", &EdgeShape::HasVertex0)
        .Field("HasVertex3", &EdgeShape::HasVertex3)
        .Field("OriginVertex1", &EdgeShape::OriginVertex1)
        .Field("OriginVertex2", &EdgeShape::OriginVertex2)
        .Method("Set", &EdgeShape::Set)
        .Method("SetOrigin", &EdgeShape::SetOrigin)
        .Method("GetVertexOffset", &EdgeShape::GetVertexOffset)
        .Static("RotateV2", &EdgeShape::RotateV2)
        .Method("Clear", &EdgeShape::Clear);

    // The constructor takes no points; a script creates the chain first and then calls CreateChain
    // or CreateLoop. Vertices and IsLoop can only be read, but PrevVertex and HasPrevVertex are
    // independent writable fields, as are NextVertex and HasNextVertex, so assigning one of a pair
    // leaves the other unchanged.
    Class<ChainShape>(env, "Quendal.ChainShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<ChainShape>(); })
        .ReadOnlyField("Vertices", &ChainShape::Vertices)
        .ReadOnlyField("OriginVertices", &ChainShape::OriginVertices)
        .Getter("Count", &ChainShape::Count)
        .ReadOnlyField("IsLoop", &ChainShape::IsLoop)
        .Field("PrevVertex", &ChainShape::PrevVertex)
        .Field("NextVertex", &ChainShape::NextVertex)
        .Field("HasPrevVertex", &ChainShape::HasPrevVertex)
        .Field("HasNextVertex", &ChainShape::HasNextVertex)
        .Method("CreateChain", &ChainShape::CreateChain)
        .Method("CreateLoop", &ChainShape::CreateLoop)
        .Method("Set", &ChainShape::Set)
        .Method("SetOrigin", &ChainShape::SetOrigin)
        .Method("Clear", &ChainShape::Clear)
        .Method("SetPrevVertex", &ChainShape::SetPrevVertex)
        .Method("SetNextVertex", &ChainShape::SetNextVertex)
        // GetChildEdge(index) gives a new edge; GetChildEdge(edge, index) fills the given one.
        .Method("GetChildEdge",
                [](ChainShape& c, int index) {
                    // Each call allocates an edge of its own, so edges fetched for different
                    // indexes can be kept side by side.
                    auto edge = std::make_shared<EdgeShape>();
                    c.GetChildEdge(*edge, index);
                    return edge;
                },
                [](ChainShape& c, const std::shared_ptr<EdgeShape>& edge, int index) {
                    // Checked before the dereference below, which would be undefined behaviour on
                    // an empty pointer.
                    if (!edge) throw std::invalid_argument("GetChildEdge: the edge is nil");
                    c.GetChildEdge(*edge, index);
                    // Returns the same edge that was passed in, so both forms can be used in an
                    // expression. A script walking many children can reuse one edge, but each call
                    // overwrites what the last one put there.
                    return edge;
                });
}

}  // namespace

void RegisterQuendalShapeBindings(LuaEnv& env) {
    // CircleShape, PolygonShape and EdgeShape constructors, like many MathUtils functions, read
    // QnVector2 arguments, so the vector classes must be known to Lua first.
    Require(env, &RegisterQuendalVectorBindings);
    // The numbers are written out by hand, so a change to the C++ shape types has to be repeated
    // here. TypeCount is 4 because the real kinds run from 0 to 3; Unknown lies outside that range
    // at -1.
    Enum(env, "Quendal.ShapeType",
         {{"Unknown", -1}, {"Circle", 0}, {"Edge", 1}, {"Polygon", 2}, {"Chain", 3}, {"TypeCount", 4}});
    // Names for the values a script compares with Manifold.Type.
    Enum(env, "Quendal.ManifoldType", {{"Circles", 0}, {"FaceA", 1}, {"FaceB", 2}});
    RegisterCoreValues(env);
    // Comes after the core values because shape methods take Transform and RayCastInput and return
    // AABB, RayCastOutput and MassData. Within it, Shape is registered before the classes that
    // name it as their base.
    RegisterShapes(env);
}

/*
 * Holds the geometry checks and conversions that stand between the Quendal shapes and the Box2D
 * solver. Template vertices are scaled, rotated and moved by PlaceVertices, then checked by
 * ComputeNormalsAndCentroid, and WritePolygon copies the result into a b2PolygonShape. Rays are
 * converted by RayCastB2, with CheckRay to reject unusable input. Failures are reported as a
 * reason string or as an exception carrying that reason.
 */
#include "fight/quendal/Shape.h"

#include <algorithm>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"

namespace Quendal {

using detail::FromB2;
using detail::ToB2;

namespace detail {

void RequireFinite(FP v, const char* what) {
    if (!Finite(v)) throw std::invalid_argument(std::string(what) + " must be a finite number");
}

void RequireFinite(const QnVector2& v, const char* what) {
    if (!Finite(v)) throw std::invalid_argument(std::string(what) + " must be finite numbers");
}

// Signed area, summed over triangles fanned from the first vertex: positive for counter-clockwise
// order, negative for clockwise. The square (0,0), (1,0), (1,1), (0,1) adds 0, 0.5, 0.5 and 0,
// giving 1; reversed it gives -1.
float PolygonArea(const std::vector<QnVector2>& v) {
    if (v.size() < 3) return 0.0f;
    b2Vec2 s = ToB2(v[0]);
    float area = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        b2Vec2 p2 = ToB2(v[i]) - s;
        b2Vec2 p3 = ToB2(i + 1 < v.size() ? v[i + 1] : v[0]) - s;
        area += 0.5f * b2Cross(p2, p3);
    }
    return area;
}

// On failure only error is written; normals and centroid keep their old values, because the
// results are built in locals and handed over at the end.
bool ComputeNormalsAndCentroid(const std::vector<QnVector2>& v, std::vector<QnVector2>& normals,
                               QnVector2& centroid, std::string& error) {
    size_t n = v.size();
    if (n < 3) {
        error = "a polygon needs at least 3 vertices";
        return false;
    }
    std::vector<QnVector2> ns(n);
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 edge = ToB2(v[(i + 1) % n]) - ToB2(v[i]);
        // Written as a negated comparison so that a NaN length is rejected too.
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon)) {
            error = "a polygon edge has no length";
            return false;
        }
        // Crossing with 1 turns the edge clockwise, which points outward for counter-clockwise
        // vertices: the bottom edge (1,0) gives (0,-1).
        b2Vec2 normal = b2Cross(edge, 1.0f);
        normal.Normalize();
        ns[i] = FromB2(normal);
    }
    // The solver's centroid: triangles fanned from the first vertex.
    b2Vec2 s = ToB2(v[0]);
    b2Vec2 c(0.0f, 0.0f);
    float area = 0.0f;
    const float inv3 = 1.0f / 3.0f;
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 p1 = ToB2(v[0]) - s;
        b2Vec2 p2 = ToB2(v[i]) - s;
        b2Vec2 p3 = ToB2(i + 1 < n ? v[i + 1] : v[0]) - s;
        // Each triangle's centre is weighted by its signed area. The unit square gives 0.5 * (2/3,
        // 1/3) + 0.5 * (1/3, 2/3) = (0.5, 0.5).
        float triangleArea = 0.5f * b2Cross(p2 - p1, p3 - p1);
        area += triangleArea;
        c += triangleArea * inv3 * (p1 + p2 + p3);
    }
    // Clockwise input has a negative area and fails here as well, and the division below never
    // meets zero.
    if (!(area > b2_epsilon)) {
        error = "a polygon must have an area (and counter-clockwise vertices)";
        return false;
    }
    c *= 1.0f / area;
    c += s;
    normals = std::move(ns);
    centroid = FromB2(c);
    return true;
}

void WritePolygon(b2PolygonShape& dst, const std::vector<QnVector2>& v) {
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    std::string error;
    // The error is still empty when only the vertex count is too high, hence the second message.
    // This has to precede the copying, since the solver's arrays hold b2_maxPolygonVertices
    // entries.
    if (!ComputeNormalsAndCentroid(v, normals, centroid, error) || v.size() > b2_maxPolygonVertices) {
        throw std::invalid_argument(error.empty() ? "a polygon piece has too many vertices" : error);
    }
    dst.m_count = static_cast<int32>(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        dst.m_vertices[i] = ToB2(v[i]);
        dst.m_normals[i] = ToB2(normals[i]);
    }
    dst.m_centroid = ToB2(centroid);
    dst.m_radius = b2_polygonRadius;
}

}  // namespace detail


void Shape::CheckGeometry() const {
    std::string error = GeometryError();
    if (!error.empty()) throw std::invalid_argument(error);
}

void Shape::CheckChild(int childIndex, int count) {
    if (childIndex < 0 || childIndex >= count) throw std::out_of_range("child index out of range");
}

void Shape::CheckRay(const RayCastInput& input) {
    detail::RequireFinite(input.P1, "ray start");
    detail::RequireFinite(input.P2, "ray end");
    detail::RequireFinite(input.MaxFraction, "ray max fraction");
    if (input.MaxFraction._floatValue < 0.0f) throw std::invalid_argument("ray max fraction must not be negative");
    // The squared distance can underflow, so points about 1e-30 apart count as the same point.
    if (!(b2DistanceSquared(ToB2(input.P1), ToB2(input.P2)) > 0.0f))
        throw std::invalid_argument("a ray needs two distinct points");
}

namespace detail {

// Scale, then rotation, then offset; the offset itself is neither scaled nor rotated. Point (1,0)
// with scale (2,2), a quarter turn counter-clockwise and offset (3,0) ends at (3,2).
QnVector2 Place(const QnVector2& p, const QnVector2& shapeScale, const Rot& rot, const QnVector2& offset) {
    QnVector2 scaled(p.x * shapeScale.x, p.y * shapeScale.y);
    return MathUtils::Mul(rot, scaled) + offset;
}

// True when exactly one axis is negative. Two negative axes amount to a half turn, which keeps the
// winding.
bool Mirrored(const QnVector2& s) { return (s.x._floatValue < 0.0f) != (s.y._floatValue < 0.0f); }

std::vector<QnVector2> PlaceVertices(const std::vector<QnVector2>& origin, const QnVector2& localPosition,
                                     const Rot& localRot, const QnVector2& bodyScale, const QnVector2& shapeScale) {
    // The position follows the body's scale, while the points follow shapeScale: position (1,2)
    // with body scale (2,3) becomes (2,6).
    QnVector2 offset(localPosition.x * bodyScale.x, localPosition.y * bodyScale.y);
    std::vector<QnVector2> v;
    v.reserve(origin.size());
    for (auto& p : origin) v.push_back(Place(p, shapeScale, localRot, offset));
    // A mirrored scale turns the winding round.
    if (Mirrored(shapeScale)) std::reverse(v.begin(), v.end());
    return v;
}

// Returns false on a miss and leaves output unchanged.
bool RayCastB2(const b2Shape& shape, RayCastOutput& output, const RayCastInput& input, const Transform& xf,
               int child) {
    b2RayCastInput in;
    in.p1 = ToB2(input.P1);
    in.p2 = ToB2(input.P2);
    in.maxFraction = input.MaxFraction._floatValue;
    b2RayCastOutput out;
    if (!shape.RayCast(&out, in, ToB2(xf), child)) return false;
    output.Fraction = FP(out.fraction);
    output.Normal = FromB2(out.normal);
    return true;
}

void MassFromB2(const b2MassData& m, MassData& out) {
    out.Mass = FP(m.mass);
    out.Center = FromB2(m.center);
    out.Inertia = FP(m.I);
}

}  // namespace detail

}  // namespace Quendal

/*
 * Keeps a convex polygon as a working copy and a template copy, and answers the solver's questions
 * about the working one. Set and SetAsBox fill both copies, UpdateVertices replaces the working
 * copy alone, and RebuildFromOrigin derives a new working copy from the template. Those calls run
 * the candidate through PolygonError before storing anything, so a refused polygon leaves both
 * copies unchanged. The queries call CheckGeometry, cut the working vertices with SplitPieces and
 * merge the answers of the pieces.
 */
#include "fight/quendal/PolygonShape.h"

#include <algorithm>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"

namespace Quendal {

using detail::FromB2;
using detail::ToB2;

namespace {

// Returns an empty string for a usable polygon, else the reason. The order counts: the geometry
// steps rely on the vertex count and finite values checked before them.
std::string PolygonError(const std::vector<QnVector2>& v) {
    if (v.size() < 3) return "a polygon needs at least 3 vertices";
    if (v.size() > static_cast<size_t>(Settings::MaxPolygonVertices)) return "a polygon has more than 32 vertices";
    for (auto& p : v)
        if (!detail::Finite(p)) return "polygon vertices must be finite numbers";
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    std::string error;
    if (!detail::ComputeNormalsAndCentroid(v, normals, centroid, error)) return error;
    // Each piece is measured by itself because the solver gets the pieces, not the whole: a large
    // polygon can still contain a sliver. The negated comparison also refuses a NaN area.
    for (auto& piece : PolygonShape::SplitPieces(v)) {
        if (!(detail::PolygonArea(piece) > b2_epsilon)) return "a polygon must have an area";
    }
    return {};
}

// The convex hull as the solver builds it: close points welded, gift wrapping from the
// rightmost point, collinear points dropped.
std::vector<QnVector2> ConvexHull(const std::vector<QnVector2>& vertices) {
    std::vector<b2Vec2> ps;
    const float weld = 0.5f * b2_linearSlop;
    for (auto& v : vertices) {
        b2Vec2 p = ToB2(v);
        bool unique = true;
        for (auto& q : ps) {
            if (b2DistanceSquared(p, q) < weld * weld) {
                unique = false;
                break;
            }
        }
        if (unique) ps.push_back(p);
    }
    size_t n = ps.size();
    if (n < 3) return {};
    size_t i0 = 0;
    float x0 = ps[0].x;
    for (size_t i = 1; i < n; ++i) {
        float x = ps[i].x;
        // The rightmost point, the lowest one on a tie, is sure to be a corner of the hull, so the
        // walk can start and end there.
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    std::vector<size_t> hull;
    size_t ih = i0;
    for (;;) {
        if (hull.size() > n) return {};  // cannot happen with finite input; guards the loop
        hull.push_back(ih);
        size_t ie = 0;
        for (size_t j = 1; j < n; ++j) {
            // A candidate equal to the current corner would make r zero and every cross product 0,
            // so the next point takes its place.
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = ps[ie] - ps[hull.back()];
            b2Vec2 v = ps[j] - ps[hull.back()];
            float c = b2Cross(r, v);
            // A negative cross product puts j to the right of the line to the candidate, so j
            // replaces it and the walk runs counter-clockwise. On the unit square, from (1, 0)
            // with candidate (0, 0), point (1, 1) gives -1 * 1 - 0 * 0 = -1 and wins.
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ih = ie;
        if (ie == i0) break;
    }
    // Points all on one line wrap to just their two ends, which comes back as an empty hull.
    if (hull.size() < 3) return {};
    std::vector<QnVector2> out;
    for (size_t i : hull) out.push_back(FromB2(ps[i]));
    return out;
}

}  // namespace

PolygonShape::PolygonShape() : Shape(Quendal::ShapeType::Polygon, Settings::PolygonRadius) {}

PolygonShape::PolygonShape(const std::vector<QnVector2>& vertices) : PolygonShape() { Set(vertices); }

void PolygonShape::Set(const std::vector<QnVector2>& vertices) {
    if (vertices.size() < 3) throw std::invalid_argument("a polygon needs at least 3 vertices");
    if (vertices.size() > static_cast<size_t>(Settings::MaxPolygonVertices))
        throw std::invalid_argument("a polygon has more than 32 vertices");
    for (auto& v : vertices) detail::RequireFinite(v, "polygon vertices");
    std::vector<QnVector2> hull = ConvexHull(vertices);
    if (hull.size() < 3) throw std::invalid_argument("polygon vertices are too close together or collinear");
    std::string error = PolygonError(hull);
    if (!error.empty()) throw std::invalid_argument(error);
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    detail::ComputeNormalsAndCentroid(hull, normals, centroid, error);
    Vertices = OriginVertices = hull;
    Normals = OriginNormals = normals;
    Centroid = OriginCentroid = centroid;
}

void PolygonShape::SetAsBox(FP hx, FP hy) { SetAsBox(hx, hy, QnVector2::zero, FP::Zero); }

void PolygonShape::SetAsBox(FP hx, FP hy, const QnVector2& center, FP angle) {
    detail::RequireFinite(hx, "box half width");
    detail::RequireFinite(hy, "box half height");
    detail::RequireFinite(center, "box centre");
    detail::RequireFinite(angle, "box angle");
    if (!(hx._floatValue > 0.0f) || !(hy._floatValue > 0.0f))
        throw std::invalid_argument("box half extents must be greater than 0");
    // Half extents 2 and 1, unrotated at the origin, give the corners (-2, -1), (2, -1), (2, 1),
    // (-2, 1), already counter-clockwise, so no hull is built.
    b2PolygonShape box;
    box.SetAsBox(hx._floatValue, hy._floatValue, ToB2(center), angle._floatValue);
    std::vector<QnVector2> v;
    for (int i = 0; i < box.m_count; ++i) v.push_back(FromB2(box.m_vertices[i]));
    std::string error = PolygonError(v);
    if (!error.empty()) throw std::invalid_argument(error);
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    detail::ComputeNormalsAndCentroid(v, normals, centroid, error);
    Vertices = OriginVertices = v;
    Normals = OriginNormals = normals;
    Centroid = OriginCentroid = centroid;
}

// Unlike Set, this builds no hull, so the caller's order decides the winding. The template stays
// as it was, and the next successful RebuildFromOrigin replaces these vertices.
void PolygonShape::UpdateVertices(const std::vector<QnVector2>& vertices) {
    std::string error = PolygonError(vertices);
    if (!error.empty()) throw std::invalid_argument(error);
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    detail::ComputeNormalsAndCentroid(vertices, normals, centroid, error);
    Vertices = vertices;
    Normals = normals;
    Centroid = centroid;
}

void PolygonShape::UpdateNormals() {
    Normals.resize(Vertices.size());
    for (size_t i = 0; i < Vertices.size(); ++i) {
        b2Vec2 edge = ToB2(Vertices[(i + 1) % Vertices.size()]) - ToB2(Vertices[i]);
        // For a counter-clockwise polygon this turns the edge outwards: edge (2, 0) becomes (0,
        // -2), then (0, -1) at unit length.
        b2Vec2 normal = b2Cross(edge, 1.0f);
        normal.Normalize();
        Normals[i] = FromB2(normal);
    }
}

bool PolygonShape::Validate() const {
    size_t n = Vertices.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 p = ToB2(Vertices[i]);
        b2Vec2 e = ToB2(Vertices[(i + 1) % n]) - p;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            // Only a vertex strictly to the right of an edge fails, so collinear vertices pass.
            if (b2Cross(e, ToB2(Vertices[j]) - p) < 0.0f) return false;
        }
    }
    return true;
}

QnVector2 PolygonShape::ClosestPoint(const QnVector2& point) const {
    size_t n = Vertices.size();
    if (n == 0) return point;
    bool inside = n >= 3;
    for (size_t i = 0; i < n && inside; ++i) {
        if (b2Cross(ToB2(Vertices[(i + 1) % n]) - ToB2(Vertices[i]), ToB2(point) - ToB2(Vertices[i])) < 0.0f)
            inside = false;
    }
    if (inside) return point;
    b2Vec2 p = ToB2(point), best = ToB2(Vertices[0]);
    float bestD = b2DistanceSquared(p, best);
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 a = ToB2(Vertices[i]), b = ToB2(Vertices[(i + 1) % n]);
        b2Vec2 ab = b - a;
        float len = ab.LengthSquared();
        // Clamping keeps the projection on the edge: for (0, 0) to (4, 0) and point (5, 1), t is
        // 20 / 16 = 1.25, cut to 1, which gives the corner (4, 0). A zero-length edge uses its
        // start point instead of dividing by zero.
        float t = len > 0.0f ? b2Clamp(b2Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
        b2Vec2 q = a + t * ab;
        float d = b2DistanceSquared(p, q);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return FromB2(best);
}

void PolygonShape::Clear() {
    Vertices.clear();
    Normals.clear();
    OriginVertices.clear();
    OriginNormals.clear();
    Centroid = OriginCentroid = QnVector2::zero;
}

std::vector<std::vector<QnVector2>> PolygonShape::SplitPieces(const std::vector<QnVector2>& v) {
    const size_t maxCount = b2_maxPolygonVertices;
    if (v.size() <= maxCount) return {v};
    std::vector<std::vector<QnVector2>> pieces;
    size_t start = 1;
    while (start < v.size() - 1) {
        // With 10 vertices and a limit of 8, start 1 gives end 7 and the piece 0 to 7; then start
        // 7 gives end 9 and the piece 0, 7, 8, 9.
        size_t end = std::min(start + maxCount - 2, v.size() - 1);
        std::vector<QnVector2> piece{v[0]};
        for (size_t i = start; i <= end; ++i) piece.push_back(v[i]);
        pieces.push_back(std::move(piece));
        // Starting again at the last vertex used makes neighbours share a diagonal from vertex 0,
        // so no gap is left between them.
        start = end;
    }
    return pieces;
}

std::string PolygonShape::GeometryError() const { return PolygonError(Vertices); }

bool PolygonShape::TestPoint(const Transform& xf, const QnVector2& point) const {
    CheckGeometry();
    for (auto& piece : SplitPieces(Vertices)) {
        b2PolygonShape s;
        detail::WritePolygon(s, piece);
        if (s.TestPoint(ToB2(xf), ToB2(point))) return true;
    }
    return false;
}

bool PolygonShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                           int childIndex) const {
    CheckGeometry();
    // The pieces are not children: callers see one child, whatever the vertex count.
    CheckChild(childIndex, 1);
    CheckRay(input);
    bool hit = false;
    RayCastInput in = input;
    for (auto& piece : SplitPieces(Vertices)) {
        b2PolygonShape s;
        detail::WritePolygon(s, piece);
        RayCastOutput out;
        if (detail::RayCastB2(s, out, in, xf, 0)) {
            hit = true;
            output = out;
            // Shortening the ray lets a later piece win only with a hit at least as near: after
            // 0.6, a hit at 0.4 replaces it and one at 0.7 is not found.
            in.MaxFraction = out.Fraction;
        }
    }
    return hit;
}

void PolygonShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    bool first = true;
    for (auto& piece : SplitPieces(Vertices)) {
        b2PolygonShape s;
        detail::WritePolygon(s, piece);
        b2AABB box;
        s.ComputeAABB(&box, ToB2(xf), 0);
        // The first box is assigned, since whatever aabb held before must not widen the result.
        if (first) aabb = FromB2(box);
        else aabb.Combine(FromB2(box));
        first = false;
    }
}

void PolygonShape::ComputeMass(MassData& massData, FP density) const {
    CheckGeometry();
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    for (auto& piece : SplitPieces(Vertices)) {
        b2PolygonShape s;
        detail::WritePolygon(s, piece);
        b2MassData m;
        s.ComputeMass(&m, density._floatValue);
        mass += m.mass;
        center += m.mass * m.center;
        // Box2D gives each inertia about the shape's local origin, not the piece's centre, so the
        // values add up without a shift.
        inertia += m.I;
    }
    // Masses 2 and 1 at (0, 0) and (3, 0) sum to (3, 0) and give the centre (1, 0). With density 0
    // the centre stays (0, 0) instead of being divided by zero.
    if (mass > 0.0f) center *= 1.0f / mass;
    massData.Mass = FP(mass);
    massData.Center = FromB2(center);
    massData.Inertia = FP(inertia);
}

// Starting from the template each time keeps successive scales from multiplying: scale 2 and later
// 3 gives 3 times the template, not 6. An error is returned rather than thrown, and the old
// working polygon then remains.
std::string PolygonShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                            const QnVector2& bodyScale, const QnVector2& shapeScale) {
    // Reversed when mirrored, which keeps the polygon counter-clockwise.
    std::vector<QnVector2> v = detail::PlaceVertices(OriginVertices, localPosition, localRot, bodyScale, shapeScale);
    std::string error = PolygonError(v);
    if (!error.empty()) return error;
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    detail::ComputeNormalsAndCentroid(v, normals, centroid, error);
    Vertices = std::move(v);
    Normals = std::move(normals);
    Centroid = centroid;
    return {};
}

}  // namespace Quendal

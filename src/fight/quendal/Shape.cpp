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
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon)) {
            error = "a polygon edge has no length";
            return false;
        }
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
        float triangleArea = 0.5f * b2Cross(p2 - p1, p3 - p1);
        area += triangleArea;
        c += triangleArea * inv3 * (p1 + p2 + p3);
    }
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

namespace {

std::string PolygonError(const std::vector<QnVector2>& v) {
    if (v.size() < 3) return "a polygon needs at least 3 vertices";
    if (v.size() > static_cast<size_t>(Settings::MaxPolygonVertices)) return "a polygon has more than 32 vertices";
    for (auto& p : v)
        if (!detail::Finite(p)) return "polygon vertices must be finite numbers";
    std::vector<QnVector2> normals;
    QnVector2 centroid;
    std::string error;
    if (!detail::ComputeNormalsAndCentroid(v, normals, centroid, error)) return error;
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
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = ps[ie] - ps[hull.back()];
            b2Vec2 v = ps[j] - ps[hull.back()];
            float c = b2Cross(r, v);
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ih = ie;
        if (ie == i0) break;
    }
    if (hull.size() < 3) return {};
    std::vector<QnVector2> out;
    for (size_t i : hull) out.push_back(FromB2(ps[i]));
    return out;
}

QnVector2 Place(const QnVector2& p, const QnVector2& shapeScale, const Rot& rot, const QnVector2& offset) {
    QnVector2 scaled(p.x * shapeScale.x, p.y * shapeScale.y);
    return MathUtils::Mul(rot, scaled) + offset;
}

bool Mirrored(const QnVector2& s) { return (s.x._floatValue < 0.0f) != (s.y._floatValue < 0.0f); }

}  // namespace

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
    if (!(b2DistanceSquared(ToB2(input.P1), ToB2(input.P2)) > 0.0f))
        throw std::invalid_argument("a ray needs two distinct points");
}

namespace {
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
}  // namespace

// ---- Circle

CircleShape::CircleShape(FP radius, const QnVector2& position) : Shape(Quendal::ShapeType::Circle, radius) {
    Position = position;
    _originPosition = position;
    _originRadius = radius;
}

void CircleShape::SetOrigin(const QnVector2& position, FP radius) {
    _originPosition = position;
    _originRadius = radius;
    Position = position;
    _radius = radius;
}

std::string CircleShape::GeometryError() const {
    if (!detail::Finite(Position) || !detail::Finite(_radius)) return "circle position and radius must be finite";
    if (!(_radius._floatValue > 0.0f)) return "a circle radius must be greater than 0";
    return {};
}

namespace {
b2CircleShape ToB2Circle(const CircleShape& c) {
    b2CircleShape s;
    s.m_p = ToB2(c.Position);
    s.m_radius = c.Radius()._floatValue;
    return s;
}
}  // namespace

bool CircleShape::TestPoint(const Transform& xf, const QnVector2& point) const {
    CheckGeometry();
    return ToB2Circle(*this).TestPoint(ToB2(xf), ToB2(point));
}

bool CircleShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                          int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    CheckRay(input);
    return RayCastB2(ToB2Circle(*this), output, input, xf, 0);
}

void CircleShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    b2AABB box;
    ToB2Circle(*this).ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

void CircleShape::ComputeMass(MassData& massData, FP density) const {
    CheckGeometry();
    b2MassData m;
    ToB2Circle(*this).ComputeMass(&m, density._floatValue);
    MassFromB2(m, massData);
}

std::string CircleShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                           const QnVector2& bodyScale, const QnVector2& shapeScale) {
    QnVector2 centre((localPosition.x + _originPosition.x) * bodyScale.x,
                     (localPosition.y + _originPosition.y) * bodyScale.y);
    FP radius = FP::Abs(_originRadius * shapeScale.x);
    CircleShape candidate(*this);
    candidate.Position = centre;
    candidate._radius = radius;
    std::string error = candidate.GeometryError();
    if (!error.empty()) return error;
    Position = centre;
    _radius = radius;
    return {};
}

// ---- Polygon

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
        size_t end = std::min(start + maxCount - 2, v.size() - 1);
        std::vector<QnVector2> piece{v[0]};
        for (size_t i = start; i <= end; ++i) piece.push_back(v[i]);
        pieces.push_back(std::move(piece));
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
    CheckChild(childIndex, 1);
    CheckRay(input);
    bool hit = false;
    RayCastInput in = input;
    for (auto& piece : SplitPieces(Vertices)) {
        b2PolygonShape s;
        detail::WritePolygon(s, piece);
        RayCastOutput out;
        if (RayCastB2(s, out, in, xf, 0)) {
            hit = true;
            output = out;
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
        inertia += m.I;
    }
    if (mass > 0.0f) center *= 1.0f / mass;
    massData.Mass = FP(mass);
    massData.Center = FromB2(center);
    massData.Inertia = FP(inertia);
}

std::string PolygonShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                            const QnVector2& bodyScale, const QnVector2& shapeScale) {
    QnVector2 offset(localPosition.x * bodyScale.x, localPosition.y * bodyScale.y);
    std::vector<QnVector2> v;
    v.reserve(OriginVertices.size());
    for (auto& p : OriginVertices) v.push_back(Place(p, shapeScale, localRot, offset));
    // A mirrored scale turns the winding round; reversing keeps the polygon counter-clockwise.
    if (Mirrored(shapeScale)) std::reverse(v.begin(), v.end());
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

// ---- Edge

EdgeShape::EdgeShape() : Shape(Quendal::ShapeType::Edge, Settings::PolygonRadius) {}

EdgeShape::EdgeShape(const QnVector2& start, const QnVector2& end) : EdgeShape() { Set(start, end); }

void EdgeShape::Set(const QnVector2& start, const QnVector2& end) {
    Vertex1 = OriginVertex1 = start;
    Vertex2 = OriginVertex2 = end;
    HasVertex0 = HasVertex3 = false;
}

void EdgeShape::GetVertexOffset(const QnVector2& offset, FP angle, QnVector2& v1, QnVector2& v2) const {
    v1 = RotateV2(Vertex1, angle) + offset;
    v2 = RotateV2(Vertex2, angle) + offset;
}

QnVector2 EdgeShape::RotateV2(const QnVector2& v, FP angle) { return MathUtils::Mul(Rot(angle), v); }

void EdgeShape::Clear() {
    Vertex0 = Vertex1 = Vertex2 = Vertex3 = QnVector2::zero;
    OriginVertex1 = OriginVertex2 = QnVector2::zero;
    HasVertex0 = HasVertex3 = false;
}

std::string EdgeShape::GeometryError() const {
    if (!detail::Finite(Vertex1) || !detail::Finite(Vertex2) || !detail::Finite(Vertex0) || !detail::Finite(Vertex3))
        return "edge vertices must be finite numbers";
    if (!(b2DistanceSquared(ToB2(Vertex1), ToB2(Vertex2)) > b2_linearSlop * b2_linearSlop))
        return "an edge must be longer than 0.005";
    return {};
}

namespace {
b2EdgeShape ToB2Edge(const EdgeShape& e) {
    b2EdgeShape s;
    // The solver's ghost vertices make an edge one-sided; with both present it is one.
    if (e.HasVertex0 && e.HasVertex3) s.SetOneSided(ToB2(e.Vertex0), ToB2(e.Vertex1), ToB2(e.Vertex2), ToB2(e.Vertex3));
    else s.SetTwoSided(ToB2(e.Vertex1), ToB2(e.Vertex2));
    return s;
}
}  // namespace

bool EdgeShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                        int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    CheckRay(input);
    return RayCastB2(ToB2Edge(*this), output, input, xf, 0);
}

void EdgeShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, 1);
    b2AABB box;
    ToB2Edge(*this).ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

void EdgeShape::ComputeMass(MassData& massData, FP density) const {
    massData.Mass = FP::Zero;
    massData.Center = (Vertex1 + Vertex2) * FP::Half;
    massData.Inertia = FP::Zero;
}

std::string EdgeShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                         const QnVector2& bodyScale, const QnVector2& shapeScale) {
    QnVector2 offset(localPosition.x * bodyScale.x, localPosition.y * bodyScale.y);
    EdgeShape candidate(*this);
    candidate.Vertex1 = Place(OriginVertex1, shapeScale, localRot, offset);
    candidate.Vertex2 = Place(OriginVertex2, shapeScale, localRot, offset);
    if (Mirrored(shapeScale)) std::swap(candidate.Vertex1, candidate.Vertex2);
    std::string error = candidate.GeometryError();
    if (!error.empty()) return error;
    Vertex1 = candidate.Vertex1;
    Vertex2 = candidate.Vertex2;
    return {};
}

// ---- Chain

ChainShape::ChainShape() : Shape(Quendal::ShapeType::Chain, Settings::PolygonRadius) {}

namespace {
std::string ChainError(const std::vector<QnVector2>& v, bool loop) {
    if (loop && v.size() < 3) return "a chain loop needs at least 3 vertices";
    if (!loop && v.size() < 2) return "a chain needs at least 2 vertices";
    for (auto& p : v)
        if (!detail::Finite(p)) return "chain vertices must be finite numbers";
    const float slop2 = b2_linearSlop * b2_linearSlop;
    for (size_t i = 1; i < v.size(); ++i) {
        if (!(b2DistanceSquared(ToB2(v[i - 1]), ToB2(v[i])) > slop2))
            return "chain vertices must be more than 0.005 apart";
    }
    if (loop && !(b2DistanceSquared(ToB2(v.back()), ToB2(v.front())) > slop2))
        return "chain vertices must be more than 0.005 apart";
    return {};
}
}  // namespace

void ChainShape::CreateChain(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, false);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
    IsLoop = false;
    HasPrevVertex = HasNextVertex = false;
}

void ChainShape::CreateLoop(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, true);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
    IsLoop = true;
    HasPrevVertex = HasNextVertex = false;
}

void ChainShape::Set(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, IsLoop);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
}

void ChainShape::SetOrigin(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, IsLoop);
    if (!error.empty()) throw std::invalid_argument(error);
    OriginVertices = vertices;
}

void ChainShape::Clear() {
    Vertices.clear();
    OriginVertices.clear();
    IsLoop = HasPrevVertex = HasNextVertex = false;
    PrevVertex = NextVertex = QnVector2::zero;
}

int ChainShape::GetChildCount() const {
    int n = Count();
    if (n < 2) return 0;
    return IsLoop ? n : n - 1;
}

QnVector2 ChainShape::SolverPrevVertex() const {
    if (HasPrevVertex) return PrevVertex;
    return Vertices[0] * FP::Two - Vertices[1];
}

QnVector2 ChainShape::SolverNextVertex() const {
    if (HasNextVertex) return NextVertex;
    size_t n = Vertices.size();
    return Vertices[n - 1] * FP::Two - Vertices[n - 2];
}

void ChainShape::GetChildEdge(EdgeShape& edge, int index) const {
    CheckChild(index, GetChildCount());
    int n = Count();
    int i2 = (index + 1) % n;
    edge.Vertex1 = edge.OriginVertex1 = Vertices[index];
    edge.Vertex2 = edge.OriginVertex2 = Vertices[i2];
    edge.HasVertex0 = edge.HasVertex3 = true;
    if (IsLoop) {
        edge.Vertex0 = Vertices[(index + n - 1) % n];
        edge.Vertex3 = Vertices[(index + 2) % n];
    } else {
        edge.Vertex0 = index > 0 ? Vertices[index - 1] : SolverPrevVertex();
        edge.Vertex3 = index < n - 2 ? Vertices[index + 2] : SolverNextVertex();
    }
}

std::string ChainShape::GeometryError() const { return ChainError(Vertices, IsLoop); }

bool ChainShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                         int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, GetChildCount());
    EdgeShape edge;
    GetChildEdge(edge, childIndex);
    return edge.RayCast(output, input, xf, 0);
}

void ChainShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, GetChildCount());
    EdgeShape edge;
    GetChildEdge(edge, childIndex);
    b2EdgeShape s;
    s.SetTwoSided(ToB2(edge.Vertex1), ToB2(edge.Vertex2));
    b2AABB box;
    s.ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

void ChainShape::ComputeMass(MassData& massData, FP density) const {
    massData.Mass = FP::Zero;
    massData.Center = QnVector2::zero;
    massData.Inertia = FP::Zero;
}

std::string ChainShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                          const QnVector2& bodyScale, const QnVector2& shapeScale) {
    QnVector2 offset(localPosition.x * bodyScale.x, localPosition.y * bodyScale.y);
    std::vector<QnVector2> v;
    v.reserve(OriginVertices.size());
    for (auto& p : OriginVertices) v.push_back(Place(p, shapeScale, localRot, offset));
    // Mirrored: reversing the order keeps the solid side where it was.
    if (Mirrored(shapeScale)) std::reverse(v.begin(), v.end());
    std::string error = ChainError(v, IsLoop);
    if (!error.empty()) return error;
    Vertices = std::move(v);
    return {};
}

}  // namespace Quendal

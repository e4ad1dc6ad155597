/*
 * Measures, tests and repairs polygons, and triangulates them, with or without a hole. The
 * instance methods treat the stored points as a closed outline in which the last vertex joins the
 * first. The static methods work on plain point lists: Triangulate clips ears from a
 * counter-clockwise copy, while CutHoleInShape uses BridgeHole to merge a hole into its outline,
 * giving a single outline that ear clipping can take. Much of the code depends on winding, so
 * lists are put into a known order before signs are interpreted.
 */
#include "fight/quendal/tools/Vertices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "fight/quendal/MathUtils.h"
#include "fight/quendal/Settings.h"
#include "fight/quendal/tools/PolygonMath.h"

namespace Quendal {

namespace {

// The solver welds points closer than half its linear slop, and wants an area above its epsilon.
constexpr float kWeld = 0.5f * 0.005f;
constexpr float kAreaEpsilon = 1.1920929e-07f;

FP Cross(const QnVector2& a, const QnVector2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// ---------------------------------------------------------------- polygon helpers

FP Vertices::GetSignedArea() const {
    // Shoelace sum, positive for counter-clockwise outlines. The unit square (0,0), (1,0), (1,1),
    // (0,1) adds 0 + 1 + 1 + 0 = 2, which halves to 1; listed the other way round it gives -1.
    size_t n = size();
    if (n < 3) return FP::Zero;
    FP area = FP::Zero;
    for (size_t i = 0; i < n; ++i) {
        const QnVector2& a = (*this)[i];
        const QnVector2& b = (*this)[(i + 1) % n];
        area += a.x * b.y - a.y * b.x;
    }
    return area * FP::Half;
}

FP Vertices::GetArea() const { return FP::Abs(GetSignedArea()); }

QnVector2 Vertices::GetCentroid() const {
    size_t n = size();
    if (n == 0) return QnVector2::zero;
    // Triangles fanned from the first vertex, relative to it for precision.
    const QnVector2& origin = (*this)[0];
    // A triangle's centroid relative to origin is (e1 + e2) / 3, weighted here by signed area so
    // that parts outside a concave outline cancel. For a 2 by 2 square starting at (0,0), the two
    // triangles of area 2 add up to c = (4,4), and dividing by 4 gives (1,1).
    FP area = FP::Zero;
    QnVector2 c = QnVector2::zero;
    for (size_t i = 1; i + 1 < n; ++i) {
        QnVector2 e1 = (*this)[i] - origin, e2 = (*this)[i + 1] - origin;
        FP a = Cross(e1, e2) * FP::Half;
        area += a;
        c += (e1 + e2) * (a / FP::Three);
    }
    // One or two points, or points on a line, have no area to divide by, so the plain average is
    // returned.
    if (area == FP::Zero) {
        QnVector2 sum = QnVector2::zero;
        for (auto& p : *this) sum += p;
        return sum * (FP::One / FP(static_cast<int>(n)));
    }
    return origin + c * (FP::One / area);
}

bool Vertices::IsCounterClockWise() const {
    if (size() < 3) return false;
    return GetSignedArea() > FP::Zero;
}

void Vertices::ForceCounterClockWise() {
    if (size() < 3) return;
    // The whole list is reversed, so the last vertex becomes the first. ReverseWindingOrder
    // differs in that it keeps the first vertex. An outline of zero area does not count as
    // counter-clockwise and is reversed as well.
    if (!IsCounterClockWise()) std::reverse(begin(), end());
}

bool Vertices::IsConvex() const {
    size_t n = size();
    if (n < 3) return false;
    // Three points pass without a look at their area, so even a flat triangle is reported as
    // convex.
    if (n == 3) return true;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        const QnVector2& a = (*this)[i];
        const QnVector2& b = (*this)[(i + 1) % n];
        const QnVector2& c = (*this)[(i + 2) % n];
        FP turn = Cross(b - a, c - b);
        int s = FP::Sign(turn);
        // A straight vertex has no turning direction and neither sets nor contradicts the sign.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    if (sign == 0) return false;
    // A star turns the same way at every vertex but goes round more than once.
    FP total = FP::Zero;
    // Adds up the signed turning angles. A convex outline turns through one full circle, about
    // 6.283, while a five-pointed star turns through two, about 12.566, and fails the limit below.
    for (size_t i = 0; i < n; ++i) {
        QnVector2 e1 = (*this)[(i + 1) % n] - (*this)[i];
        QnVector2 e2 = (*this)[(i + 2) % n] - (*this)[(i + 1) % n];
        total += FP::Atan2(Cross(e1, e2), e1 * e2);
    }
    return FP::Abs(total)._floatValue < 2.0f * 3.14159274f + 0.01f;
}

bool Vertices::IsSimple() const {
    size_t n = size();
    if (n < 3) return false;
    // Each pair of edges is compared once, so the cost grows with the square of the vertex count.
    tools::Ring r = tools::ToRing(*this);
    for (size_t i = 0; i < n; ++i) {
        tools::P a = r[i], b = r[(i + 1) % n];
        if (a == b) return false;
        for (size_t j = i + 1; j < n; ++j) {
            tools::P c = r[j], d = r[(j + 1) % n];
            // The first and last edges are neighbours too. In a triangle, every pair is therefore
            // adjacent and just the fold test applies.
            bool next = j == i + 1, wrap = i == 0 && j == n - 1;
            if (next || wrap) {
                // Neighbours share one vertex; they must not fold back along each other.
                tools::P s = next ? b : a, u = next ? a : b, v = next ? d : c;
                // Both vectors point away from the shared vertex. A zero cross product with a
                // positive dot product means the edges leave in the same direction and overlap; a
                // negative dot product is a straight run, which is allowed.
                tools::P e1 = u - s, e2 = v - s;
                if (tools::Cross(e1, e2) == 0 && e1.x * e2.x + e1.y * e2.y > 0) return false;
                continue;
            }
            if (a == c || a == d || b == c || b == d) return false;  // a vertex visited twice
            if (tools::SegmentsIntersect(a, b, c, d)) return false;
        }
    }
    return true;
}

// The checks build on one another: finite values come first because comparisons with NaN are false
// and would let bad points through the distance and area tests. The first failure found is the one
// reported.
PolygonError Vertices::CheckPolygon() const {
    size_t n = size();
    if (n < 3 || n > static_cast<size_t>(Settings::SolverPolygonVertices)) return PolygonError::InvalidAmountOfVertices;
    for (auto& p : *this)
        if (!std::isfinite(p.x._floatValue) || !std::isfinite(p.y._floatValue)) return PolygonError::NotFinite;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            float dx = (*this)[i].x._floatValue - (*this)[j].x._floatValue;
            float dy = (*this)[i].y._floatValue - (*this)[j].y._floatValue;
            // All pairs are compared, not just neighbours. With a weld distance of 0.0025, points
            // 0.002 apart give 0.000004 against 0.00000625 and are rejected.
            if (dx * dx + dy * dy < kWeld * kWeld) return PolygonError::SideTooSmall;
        }
    }
    // The area as the solver computes it (float, fanned from the first vertex).
    float sx = (*this)[0].x._floatValue, sy = (*this)[0].y._floatValue, area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float ax = (*this)[i].x._floatValue - sx, ay = (*this)[i].y._floatValue - sy;
        float bx = (*this)[(i + 1) % n].x._floatValue - sx, by = (*this)[(i + 1) % n].y._floatValue - sy;
        area += 0.5f * (ax * by - ay * bx);
    }
    if (std::fabs(area) <= kAreaEpsilon) return PolygonError::AreaTooSmall;
    // The size of the area was tested first, so by now the sign is a reliable sign of winding.
    if (area < 0.0f) return PolygonError::NotCounterClockWise;
    // Convex: every vertex on the inner side of every edge (straight runs allowed within a
    // relative tolerance; the solver's hull drops those vertices).
    for (size_t i = 0; i < n; ++i) {
        tools::P a = tools::ToP((*this)[i]), b = tools::ToP((*this)[(i + 1) % n]);
        tools::P e = b - a;
        // The cross product equals both lengths times the sine of the angle between them.
        // Multiplying the limit by the lengths makes it a limit on the angle, independent of the
        // polygon's scale.
        double elen = std::sqrt(e.x * e.x + e.y * e.y);
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            tools::P v = tools::ToP((*this)[j]) - a;
            double vlen = std::sqrt(v.x * v.x + v.y * v.y);
            if (tools::Cross(e, v) < -1e-5 * elen * vlen) return PolygonError::NotConvex;
        }
    }
    return PolygonError::NoError;
}

// Returns 1 inside, 0 on the boundary and -1 outside or for fewer than three vertices. It counts
// how often the outline winds round the point, so an area enclosed twice in the same direction
// still counts as inside, and the winding of the polygon does not matter.
int Vertices::PointInPolygon(const QnVector2& point) const {
    size_t n = size();
    if (n < 3) return -1;
    tools::P p = tools::ToP(point);
    int wn = 0;
    for (size_t i = 0; i < n; ++i) {
        tools::P a = tools::ToP((*this)[i]), b = tools::ToP((*this)[(i + 1) % n]);
        double side = tools::Area(a, b, p);
        if (side == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
            p.y <= std::max(a.y, b.y))
            return 0;
        // An edge counts when it includes its lower end but not its upper one, so a vertex level
        // with the point is not counted twice. For the square (0,0), (2,0), (2,2), (0,2) and the
        // point (1,1), the upward right edge adds 1 and the downward left edge adds nothing,
        // leaving wn = 1.
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0) ++wn;
        } else if (b.y <= p.y && side < 0) {
            --wn;
        }
    }
    return wn != 0 ? 1 : -1;
}

bool Vertices::PointInPolygonAngle(const QnVector2& point) const {
    size_t n = size();
    if (n < 3) return false;
    tools::P p = tools::ToP(point);
    double angle = 0;
    for (size_t i = 0; i < n; ++i) {
        tools::P a = tools::ToP((*this)[i]) - p, b = tools::ToP((*this)[(i + 1) % n]) - p;
        // A point that coincides with a vertex has no direction to it, so the answer is false.
        if (a.x * a.x + a.y * a.y == 0) return false;
        // Adds the signed angle under which each edge is seen from the point. The sum is near a
        // full turn inside a simple polygon and near 0 outside, so half a turn separates the two.
        angle += std::atan2(tools::Cross(a, b), a.x * b.x + a.y * b.y);
    }
    return std::fabs(angle) >= 3.14159265358979;
}

namespace {
void RequireIndex(int index, size_t count) {
    // An empty polygon gets its own message, because no index could have been right.
    if (count == 0) throw std::out_of_range("the polygon has no vertices");
    if (index < 0 || static_cast<size_t>(index) >= count) throw std::out_of_range("index");
}
}  // namespace

int Vertices::NextIndex(int index) const {
    RequireIndex(index, size());
    return static_cast<size_t>(index + 1) == size() ? 0 : index + 1;
}

int Vertices::PreviousIndex(int index) const {
    RequireIndex(index, size());
    return index == 0 ? Count() - 1 : index - 1;
}

// NextIndex has already checked the range, so the unchecked element access here stays within
// bounds.
QnVector2 Vertices::NextVertex(int index) const { return (*this)[static_cast<size_t>(NextIndex(index))]; }

QnVector2 Vertices::PreviousVertex(int index) const { return (*this)[static_cast<size_t>(PreviousIndex(index))]; }

void Vertices::ProjectToAxis(const QnVector2& axis, FP& min, FP& max) const {
    if (empty()) {
        min = max = FP::Zero;
        return;
    }
    // The product of two vectors is their dot product. The axis is not normalised, so the results
    // scale with its length: axis (2,0) over x from 1 to 3 gives 2 to 6.
    FP d = axis * (*this)[0];
    min = max = d;
    for (size_t i = 1; i < size(); ++i) {
        d = axis * (*this)[i];
        if (d < min) min = d;
        if (d > max) max = d;
    }
}

void Vertices::SetHoles(std::vector<std::shared_ptr<Vertices>> holes) {
    // Walks every hole and the holes beneath it (iteratively: the chain may be long).
    std::vector<const Vertices*> pending;
    // Remembers visited holes, so one shared by several parents is walked once and a loop among
    // the holes cannot keep the search running.
    std::unordered_set<const Vertices*> seen;
    for (auto& h : holes) {
        if (!h) throw std::invalid_argument("a hole is nil");
        pending.push_back(h.get());
    }
    while (!pending.empty()) {
        const Vertices* v = pending.back();
        pending.pop_back();
        // Catches this polygon at any depth. Holes are held by shared_ptr, so a polygon that owned
        // itself through them would never be freed.
        if (v == this) throw std::invalid_argument("a hole may not be its own outline or hold it among its holes");
        if (!seen.insert(v).second) continue;
        for (auto& h : v->Holes)
            if (h) pending.push_back(h.get());
    }
    // Assigned after all checks have passed, so a rejected list leaves the old holes untouched.
    Holes = std::move(holes);
}

AABB Vertices::GetAABB() const {
    if (empty()) return AABB(QnVector2::zero, QnVector2::zero);
    // Starting from the first vertex, and not from zero, keeps the origin out of the box.
    QnVector2 lo = (*this)[0], hi = (*this)[0];
    for (auto& p : *this) {
        lo = QnVector2::Min(lo, p);
        hi = QnVector2::Max(hi, p);
    }
    return AABB(lo, hi);
}

// ---------------------------------------------------------------- polygons with holes

WindingOrder Vertices::DetermineWindingOrder(const std::vector<QnVector2>& vertices) {
    // Only the sign matters, so the sum is not halved. An empty list or one of zero area counts as
    // CounterClockwise here, whereas IsCounterClockWise returns false for it.
    FP area = FP::Zero;
    size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) area += Cross(vertices[i], vertices[(i + 1) % n]);
    return area < FP::Zero ? WindingOrder::Clockwise : WindingOrder::CounterClockwise;
}

std::vector<QnVector2> Vertices::ReverseWindingOrder(const std::vector<QnVector2>& vertices) {
    std::vector<QnVector2> out;
    if (vertices.empty()) return out;
    out.reserve(vertices.size());
    out.push_back(vertices[0]);
    // Vertices 0, 1, 2, 3 become 0, 3, 2, 1. Stopping at 1 keeps the first vertex from being added
    // again and the unsigned counter from wrapping below 0.
    for (size_t i = vertices.size() - 1; i >= 1; --i) out.push_back(vertices[i]);
    return out;
}

std::vector<QnVector2> Vertices::EnsureWindingOrder(const std::vector<QnVector2>& vertices,
                                                    WindingOrder windingOrder) {
    if (DetermineWindingOrder(vertices) == windingOrder) return vertices;
    return ReverseWindingOrder(vertices);
}

namespace {

// The index is the vertex's place in the output list. It stays valid as neighbours are clipped
// away, which is why triangles are written from it and not from the place in the ring.
struct RingVertex {
    QnVector2 position;
    int index;
};

bool IsConvexTurn(const QnVector2& prev, const QnVector2& v, const QnVector2& next) {
    // The comparison is strict, so a straight vertex is not convex: it cannot be an ear itself and
    // is tested as a possible obstacle to others.
    return Cross(v - prev, next - v) > FP::Zero;
}

// Inside or on the triangle (a, b, c), counter-clockwise.
bool TriangleContains(const QnVector2& a, const QnVector2& b, const QnVector2& c, const QnVector2& p) {
    return Cross(b - a, p - a) >= FP::Zero && Cross(c - b, p - b) >= FP::Zero && Cross(a - c, p - c) >= FP::Zero;
}

// The working lists of one ear-clipping run: locals of the call, so callers on different
// threads never share them.
struct EarClipper {
    // A linked list lets a clipped vertex be removed without moving the others.
    std::list<RingVertex> ring;
    using It = std::list<RingVertex>::iterator;

    It Next(It it) {
        ++it;
        return it == ring.end() ? ring.begin() : it;
    }
    It Prev(It it) {
        // Stepping back from the first element goes through end(), whose predecessor is the last
        // vertex, which closes the list into a ring.
        if (it == ring.begin()) it = ring.end();
        return --it;
    }
    bool Convex(It it) { return IsConvexTurn(Prev(it)->position, it->position, Next(it)->position); }
    // An ear is a convex vertex whose triangle with its two neighbours holds no other reflex or
    // straight vertex, border included. Cutting it off then leaves the remaining outline intact.
    bool Ear(It it) {
        if (!Convex(it)) return false;
        const QnVector2 &a = Prev(it)->position, &b = it->position, &c = Next(it)->position;
        for (It r = ring.begin(); r != ring.end(); ++r) {
            if (r == it || r == Prev(it) || r == Next(it)) continue;
            const QnVector2& p = r->position;
            if (p == a || p == b || p == c) continue;  // bridge copies of the triangle's corners
            if (Convex(r)) continue;                   // only reflex vertices can lie in an ear
            if (TriangleContains(a, b, c, p)) return false;
        }
        return true;
    }
};

}  // namespace

void Vertices::Triangulate(const std::vector<QnVector2>& inputVertices, WindingOrder desiredWindingOrder,
                           std::vector<QnVector2>& outputVertices, std::vector<int16_t>& indices) {
    // Indices are stored as int16_t, whose largest value is 32767.
    if (inputVertices.size() > 32767) throw std::invalid_argument("a polygon to triangulate has more than 32767 vertices");
    outputVertices = DetermineWindingOrder(inputVertices) == WindingOrder::Clockwise
                         ? ReverseWindingOrder(inputVertices)
                         : inputVertices;
    indices.clear();
    if (outputVertices.size() < 3) return;

    EarClipper clip;
    for (size_t i = 0; i < outputVertices.size(); ++i)
        clip.ring.push_back({outputVertices[i], static_cast<int>(i)});

    auto add = [&](int a, int b, int c) {
        // Clipping runs counter-clockwise, so swapping the last two corners is enough to turn a
        // triangle: 0, 1, 2 becomes 0, 2, 1.
        if (desiredWindingOrder == WindingOrder::Clockwise) std::swap(b, c);
        indices.push_back(static_cast<int16_t>(a));
        indices.push_back(static_cast<int16_t>(b));
        indices.push_back(static_cast<int16_t>(c));
    };

    // Each pass removes one vertex and adds one triangle, and the last three vertices form the
    // final one. A complete run on 6 vertices thus gives 4 triangles and 12 indices.
    while (clip.ring.size() > 3) {
        EarClipper::It ear = clip.ring.end();
        for (auto it = clip.ring.begin(); it != clip.ring.end(); ++it) {
            if (clip.Ear(it)) {
                ear = it;
                break;
            }
        }
        // Triangles found so far stay in indices, so callers can receive a partial result without
        // an error.
        if (ear == clip.ring.end()) return;  // no ear left: the rest gives no triangles
        add(clip.Prev(ear)->index, ear->index, clip.Next(ear)->index);
        clip.ring.erase(ear);
    }
    // The last three vertices are emitted without an ear test, so this triangle may be flat.
    auto it = clip.ring.begin();
    int a = it->index;
    int b = (++it)->index;
    int c = (++it)->index;
    add(a, b, c);
}

Vertices::Bridge Vertices::BridgeHole(const std::vector<QnVector2>& shapeVerts,
                                      const std::vector<QnVector2>& holeVerts) {
    if (shapeVerts.size() < 3 || holeVerts.size() < 3)
        throw std::invalid_argument("a shape and a hole need at least 3 vertices each");
    std::vector<QnVector2> shape = EnsureWindingOrder(shapeVerts, WindingOrder::CounterClockwise);
    std::vector<QnVector2> hole = EnsureWindingOrder(holeVerts, WindingOrder::Clockwise);

    // Starting from the hole's rightmost vertex means that a ray towards +x does not run through
    // the hole itself.
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (hole[i].x > hole[m].x) m = i;
    const QnVector2 M = hole[m];

    // The nearest shape edge met by the ray from M towards +x.
    size_t n = shape.size();
    int edge = -1;
    FP bestX = FP::MaxValue;
    QnVector2 I;
    for (size_t i = 0; i < n; ++i) {
        const QnVector2 &a = shape[i], &b = shape[(i + 1) % n];
        // Skips edges that lie wholly above or below the ray; an edge with an end exactly level
        // with M stays in play.
        if ((a.y > M.y) == (b.y > M.y) && a.y != M.y && b.y != M.y) continue;
        // A level edge would divide by zero below, so its nearest point is taken directly: the
        // smaller x, or M.x itself if the edge begins to the left of M.
        if (a.y == b.y) {
            if (a.y != M.y) continue;
            FP x = a.x < b.x ? a.x : b.x;
            if (x < M.x) x = M.x;
            if (x >= M.x && x < bestX && (a.x >= M.x || b.x >= M.x)) {
                bestX = x;
                edge = static_cast<int>(i);
                I = QnVector2(x, M.y);
            }
            continue;
        }
        // The fraction along the edge at which it reaches the height of M. For M = (1,1) and an
        // edge from (4,0) to (4,4), t is 0.25 and x is 4.
        FP t = (M.y - a.y) / (b.y - a.y);
        if (t < FP::Zero || t > FP::One) continue;
        FP x = a.x + t * (b.x - a.x);
        if (x >= M.x && x < bestX) {
            bestX = x;
            edge = static_cast<int>(i);
            I = QnVector2(x, M.y);
        }
    }
    if (edge < 0) throw std::invalid_argument("the hole does not lie inside the shape");

    size_t ia = static_cast<size_t>(edge), ib = (ia + 1) % n;
    size_t bridge;
    // When the ray hits a vertex exactly, that vertex is used as the bridge and no search for
    // obstacles is needed.
    if (shape[ia] == I) {
        bridge = ia;
    } else if (shape[ib] == I) {
        bridge = ib;
    } else {
        // Eberly's rule: P is the end of the edge with the greater x; if a reflex shape vertex lies
        // inside the triangle (M, I, P), the one at the least angle from the ray is used instead.
        bridge = shape[ia].x > shape[ib].x ? ia : ib;
        const QnVector2 P = shape[bridge];
        QnVector2 t0 = M, t1 = I, t2 = P;
        // TriangleContains expects counter-clockwise corners, and the order of M, I, P depends on
        // whether P lies above or below the ray.
        if (Cross(t1 - t0, t2 - t0) < FP::Zero) std::swap(t1, t2);
        FP bestCos = FP(-2.0f), bestDist = FP::MaxValue;
        bool found = false;
        for (size_t i = 0; i < n; ++i) {
            if (i == bridge) continue;
            const QnVector2& r = shape[i];
            if (IsConvexTurn(shape[(i + n - 1) % n], r, shape[(i + 1) % n])) continue;
            if (!TriangleContains(t0, t1, t2, r)) continue;
            QnVector2 d = r - M;
            FP len = d.magnitude();
            if (len == FP::Zero) continue;
            // A larger cosine means a smaller angle from the ray. Of two vertices at the same
            // angle the nearer is taken, since it would stand in the way of the farther one.
            FP cosine = d.x / len;
            if (!found || cosine > bestCos || (cosine == bestCos && len < bestDist)) {
                found = true;
                bestCos = cosine;
                bestDist = len;
                bridge = i;
            }
        }
    }

    Bridge out;
    // Both indices refer to the reoriented lists, so they can differ from positions in the
    // caller's lists when an input had to be reversed.
    out.shapeIndex = static_cast<int>(bridge);
    out.holeIndex = static_cast<int>(m);
    out.outline.reserve(n + hole.size() + 2);
    // The outline runs to the bridge vertex, once round the hole back to its start, then over a
    // copy of the bridge vertex and on. Two repeated points make up the bridge: 4 shape and 4 hole
    // vertices give 10 in total.
    for (size_t i = 0; i <= bridge; ++i) out.outline.push_back(shape[i]);
    for (size_t k = 0; k <= hole.size(); ++k) out.outline.push_back(hole[(m + k) % hole.size()]);
    out.outline.push_back(shape[bridge]);
    for (size_t i = bridge + 1; i < n; ++i) out.outline.push_back(shape[i]);
    return out;
}

namespace {
std::string VertexText(const QnVector2& p, size_t index) { return p.ToString() + " (" + std::to_string(index) + ")"; }
}  // namespace

std::vector<QnVector2> Vertices::CutHoleInShape(const std::vector<QnVector2>& shapeVerts,
                                                const std::vector<QnVector2>& holeVerts) {
    std::printf("\nCutting hole into shape...\n");
    Bridge b = BridgeHole(shapeVerts, holeVerts);
    // BridgeHole does not return its reoriented hole, so the same reordering is repeated here;
    // holeIndex would otherwise point at a different vertex.
    std::vector<QnVector2> hole = EnsureWindingOrder(holeVerts, WindingOrder::Clockwise);
    size_t bridge = static_cast<size_t>(b.shapeIndex), m = static_cast<size_t>(b.holeIndex);
    // The outline begins with the shape's vertices up to the bridge, so the shape index is valid
    // in it too.
    const QnVector2& injection = b.outline[bridge];
    std::printf("Inserting hole at injection point %s starting at hole vertex %s.\n",
                VertexText(injection, bridge).c_str(), VertexText(hole[m], m).c_str());
    // Each inserted vertex follows the one before it: first the injection point, then the hole
    // round to its start again, then the injection point's copy.
    std::string after = VertexText(injection, bridge);
    for (size_t k = 0; k <= hole.size(); ++k) {
        // The count runs one past the hole's size, so the starting vertex is printed a second
        // time, matching the closed loop in the outline.
        size_t h = (m + k) % hole.size();
        std::string v = VertexText(hole[h], h);
        std::printf("Inserting vertex %s after vertex %s.\n", v.c_str(), after.c_str());
        after = v;
    }
    std::printf("Inserting vertex %s after vertex %s.\n", VertexText(injection, bridge).c_str(), after.c_str());
    std::fflush(stdout);
    // The outline is a member of b and not a local variable itself, so without the explicit move
    // it would be copied.
    return std::move(b.outline);
}

}  // namespace Quendal

/*
 * Turns point lists into rings of doubles and back, and answers orientation questions about them.
 * Clean brings a ring into one standard form with the help of SignedArea and Area.
 * SegmentsIntersect reduces a pair of segments to four turn signs from Orient, and OnSegment
 * settles the cases where a sign is zero. No state is kept between calls.
 */
#include "fight/quendal/tools/PolygonMath.h"

#include <algorithm>

namespace Quendal::tools {

Ring ToRing(const std::vector<QnVector2>& v) {
    Ring r;
    r.reserve(v.size());
    for (auto& q : v) r.push_back(ToP(q));
    return r;
}

std::vector<QnVector2> FromRing(const Ring& r) {
    std::vector<QnVector2> v;
    v.reserve(r.size());
    for (auto& p : r) v.push_back(ToQn(p));
    return v;
}

double SignedArea(const Ring& r) {
    double a = 0;
    size_t n = r.size();
    for (size_t i = 0; i < n; ++i) a += Cross(r[i], r[(i + 1) % n]);
    return a * 0.5;
}

// A non-finite coordinate gives an empty ring, and a ring left with fewer than three points comes
// back as it is, so callers must check the size.
Ring Clean(const Ring& in, double eps) {
    Ring r;
    r.reserve(in.size());
    for (auto& p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (r.empty() || !(r.back() == p)) r.push_back(p);
    }
    while (r.size() > 1 && r.front() == r.back()) r.pop_back();
    if (r.size() < 3) return r;
    // Reversing from the second point on keeps the starting vertex in place.
    if (SignedArea(r) < 0) std::reverse(r.begin() + 1, r.end());
    double minX = r[0].x, maxX = r[0].x, minY = r[0].y, maxY = r[0].y;
    for (auto& p : r) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Area grows with the square of length, so the tolerance does too: a 10 by 10 square has size2
    // = 200 and, at eps 1e-12, tol = 2e-10.
    double size2 = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);
    double tol = eps * size2;
    bool changed = true;
    // Removing a vertex can make an earlier neighbour straight, so passes repeat until one removes
    // nothing.
    while (changed && r.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < r.size() && r.size() >= 3; ++i) {
            size_t n = r.size();
            P a = r[(i + n - 1) % n], b = r[i], c = r[(i + 1) % n];
            if (b == c || std::fabs(Area(a, b, c)) <= tol) {
                // A spike (the path turning back on itself) is dropped as well as a straight vertex.
                r.erase(r.begin() + static_cast<long>(i));
                changed = true;
                --i;
            }
        }
    }
    return r;
}

namespace {
int Orient(P a, P b, P c) {
    double v = Area(a, b, c);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
bool OnSegment(P a, P b, P p) {
    // This is a bounding-box test, so it proves contact only once Orient has returned 0 for the
    // same points.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
}  // namespace

bool SegmentsIntersect(P a, P b, P c, P d) {
    bool shareA = a == c || a == d, shareB = b == c || b == d;
    if (shareA && shareB) return true;  // the same segment
    int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (shareA || shareB) {
        // Touching at a shared end point is fine; overlapping along a line is not.
        P shared = shareA ? a : b;
        P other1 = shareA ? b : a;
        P other2 = (c == shared) ? d : c;
        return Orient(shared, other1, other2) == 0 && (OnSegment(shared, other1, other2) || OnSegment(shared, other2, other1));
    }
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    if (o1 == 0 && OnSegment(a, b, c)) return true;
    if (o2 == 0 && OnSegment(a, b, d)) return true;
    if (o3 == 0 && OnSegment(c, d, a)) return true;
    if (o4 == 0 && OnSegment(c, d, b)) return true;
    return false;
}

bool InTriangle(P p, P a, P b, P c) { return Area(a, b, p) >= 0 && Area(b, c, p) >= 0 && Area(c, a, p) >= 0; }

}  // namespace Quendal::tools

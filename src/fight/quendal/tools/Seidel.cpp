// Seidel's trapezoidation. The trapezoidal map of a set of segments is unique: every vertex
// sends a vertical extension up and down to the nearest segment. It is built here by a sweep
// over the vertices; the segments are taken in the order of a shuffle by the package generator
// seeded 0, which fixes the order among segments the sweep meets at once. Points of equal x are
// ordered by y through a tiny shear, as Seidel's lexicographic order does.
#include <algorithm>
#include <cmath>
#include <map>

#include "fight/quendal/QnRandom.h"
#include "fight/quendal/tools/Decompose.h"

namespace Quendal::tools {

namespace {

struct Segment {
    P a, b;  // a.x < b.x in sheared coordinates
    double YAt(double x) const {
        if (b.x == a.x) return a.y;
        return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
};

struct Open {
    int lo, hi;  // segment indices
    double left;
};

}  // namespace

std::vector<Ring> SeidelDecompose(const Ring& ring, double tolerance, bool trapezoids) {
    std::vector<Ring> out;
    size_t n = ring.size();
    if (n < 3) return out;
    double minY = ring[0].y, maxY = ring[0].y, minX = ring[0].x, maxX = ring[0].x;
    for (auto& p : ring) {
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    }
    const double shear = 1e-9;
    auto sheared = [&](P p) { return P(p.x + shear * (p.y - minY), p.y); };
    auto unsheared = [&](P p) { return P(p.x - shear * (p.y - minY), p.y); };

    std::vector<Segment> segs;
    segs.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        P a = sheared(ring[i]), b = sheared(ring[(i + 1) % n]);
        if (a.x == b.x) continue;  // spans no slab
        if (a.x > b.x) std::swap(a, b);
        segs.push_back({a, b});
    }
    // Segment order from the seeded shuffle (Fisher-Yates; Next(min, max) includes max).
    auto random = QnRandom::New(0);
    for (size_t i = segs.size(); i > 1; --i) {
        size_t j = static_cast<size_t>(random->Next(0, static_cast<int>(i) - 1));
        std::swap(segs[i - 1], segs[j]);
    }

    std::vector<P> events;
    events.reserve(n);
    for (auto& p : ring) events.push_back(sheared(p));
    std::sort(events.begin(), events.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });

    const double tol2 = tolerance > 0 ? tolerance * tolerance : 0;
    auto emit = [&](const Open& t, double right) {
        const Segment &lo = segs[static_cast<size_t>(t.lo)], &hi = segs[static_cast<size_t>(t.hi)];
        P corners[4] = {unsheared(P(t.left, lo.YAt(t.left))), unsheared(P(right, lo.YAt(right))),
                        unsheared(P(right, hi.YAt(right))), unsheared(P(t.left, hi.YAt(t.left)))};
        Ring piece;
        for (auto& c : corners) {
            if (!piece.empty() && Dist2(piece.back(), c) <= tol2) continue;
            piece.push_back(c);
        }
        while (piece.size() > 1 && Dist2(piece.front(), piece.back()) <= tol2) piece.pop_back();
        if (piece.size() < 3 || !(SignedArea(piece) > 0)) return;
        if (trapezoids || piece.size() == 3) {
            out.push_back(std::move(piece));
        } else {
            out.push_back({piece[0], piece[1], piece[2]});
            out.push_back({piece[0], piece[2], piece[3]});
        }
    };

    std::vector<Open> open;
    std::vector<std::pair<double, int>> active;
    for (size_t k = 0; k + 1 < events.size(); ++k) {
        double x0 = events[k].x, x1 = events[k + 1].x;
        if (x1 <= x0) continue;  // same point twice
        double mid = 0.5 * (x0 + x1);
        active.clear();
        for (size_t s = 0; s < segs.size(); ++s)
            if (segs[s].a.x <= x0 && segs[s].b.x >= x1) active.push_back({segs[s].YAt(mid), static_cast<int>(s)});
        std::stable_sort(active.begin(), active.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Even-odd: the polygon lies between the 1st and 2nd, 3rd and 4th, ... segment.
        std::vector<Open> next;
        P v = events[k];
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            int lo = active[i].second, hi = active[i + 1].second;
            bool merged = false;
            for (auto& t : open) {
                if (t.lo == lo && t.hi == hi) {
                    double ylo = segs[static_cast<size_t>(lo)].YAt(x0), yhi = segs[static_cast<size_t>(hi)].YAt(x0);
                    if (!(v.y > ylo && v.y < yhi)) {
                        next.push_back(t);
                        t.lo = -1;  // taken over
                        merged = true;
                    }
                    break;
                }
            }
            if (!merged) next.push_back({lo, hi, x0});
        }
        for (auto& t : open)
            if (t.lo >= 0) emit(t, x0);
        open.swap(next);
    }
    double last = events.back().x;
    for (auto& t : open) emit(t, last);
    return out;
}

}  // namespace Quendal::tools

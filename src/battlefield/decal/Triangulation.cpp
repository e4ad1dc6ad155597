/*
 * Cuts a polygon into triangles by removing one ear after another from a ring of point indices.
 * Pass tries the corners in turn, and Inside rules out an ear that holds another ring point. A
 * pass that stalls is repeated once on the reversed points, because Pass wants a counter-clockwise
 * ring.
 */
#include "battlefield/decal/Triangulation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/PlatformLog.h"

namespace {

using Engine::Vector2;

// Twice the signed area of abc, positive for a left turn: (0,0), (1,0), (0,1) gives 1.
double Cross(const Vector2& a, const Vector2& b, const Vector2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Border points count as inside: the three part areas add up to the whole one.
bool Inside(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    const double whole = std::fabs(Cross(a, b, c));
    const double parts = std::fabs(Cross(p, a, b)) + std::fabs(Cross(p, b, c)) + std::fabs(Cross(p, c, a));
    // Rounding error in an area grows with the square of the coordinates: at 1000 the allowance is
    // 0.001.
    const double scale = std::max({std::fabs(double(a.x)), std::fabs(double(a.y)), std::fabs(double(b.x)),
                                   std::fabs(double(b.y)), std::fabs(double(c.x)), std::fabs(double(c.y)), 1.0});
    return parts <= whole + 1e-9 * scale * scale;
}

// Appends to tris; false when the ring could not be finished.
bool Pass(const std::vector<Vector2>& pts, std::vector<int>& tris) {
    std::vector<int> ring(pts.size());
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(i);
    size_t nv = ring.size();
    // Nearly two laps without an ear end the pass; 4 corners allow 7 tries. The ring needs at
    // least 3 points, which the caller checks.
    size_t budget = 2 * nv - 1;
    size_t v = nv - 1;
    while (nv > 2) {
        if (budget-- == 0) return false;
        size_t u = v < nv ? v : 0;
        v = u + 1 < nv ? u + 1 : 0;
        size_t w = v + 1 < nv ? v + 1 : 0;
        const Vector2 &a = pts[ring[u]], &b = pts[ring[v]], &c = pts[ring[w]];
        // A straight corner (0) passes: its triangle has no area, but the ring can shrink.
        if (Cross(a, b, c) < 0) continue;
        bool blocked = false;
        for (size_t k = 0; k < nv && !blocked; ++k)
            if (k != u && k != v && k != w) blocked = Inside(a, b, c, pts[ring[k]]);
        if (blocked) continue;
        tris.insert(tris.end(), {ring[u], ring[v], ring[w]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(v));
        --nv;
        budget = 2 * nv - 1;
    }
    return true;
}

}  // namespace

std::vector<int> Triangulation::Triangulate(std::vector<Vector2>& points) {
    std::vector<int> tris;
    if (points.size() < 3) return tris;
    if (Pass(points, tris)) return tris;
    Engine::PlatformLog::Warning("trying reversed polygon");
    std::reverse(points.begin(), points.end());
    // The partial result indexes the old point order and must go.
    tris.clear();
    Pass(points, tris);
    return tris;
}

// Constrained Delaunay triangulation: the holes are bridged into the outline, the result is ear
// clipped, then every edge that is not an outline or hole edge is flipped (Lawson) while the
// opposite vertex lies inside the circumcircle. Bridge edges are not constraints.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "fight/quendal/tools/Decompose.h"
#include "fight/quendal/tools/Vertices.h"

namespace Quendal::tools {

namespace {

using Edge = std::pair<int, int>;
Edge Key(int a, int b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// > 0 when d lies inside the circumcircle of the counter-clockwise triangle (a, b, c).
double InCircle(P a, P b, P c, P d) {
    double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y, cdx = c.x - d.x, cdy = c.y - d.y;
    double ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

}  // namespace

std::vector<Ring> DelaunayDecompose(const Ring& input, const std::vector<Ring>& holes) {
    // Work at the precision the bridges keep (package vectors), so shared points stay equal.
    const Ring ring = ToRing(FromRing(input));
    // Unique points: outline then holes. Bridges repeat points, never add them.
    std::vector<P> pts;
    std::map<std::pair<double, double>, int> idOf;
    auto id = [&](P p) {
        auto [it, fresh] = idOf.emplace(std::make_pair(p.x, p.y), static_cast<int>(pts.size()));
        if (fresh) pts.push_back(p);
        return it->second;
    };
    std::map<Edge, bool> constrained;
    auto addRing = [&](const Ring& r) {
        for (size_t i = 0; i < r.size(); ++i) constrained[Key(id(r[i]), id(r[(i + 1) % r.size()]))] = true;
    };
    addRing(ring);

    std::vector<QnVector2> outline = FromRing(ring);
    // Holes from the one reaching furthest right, so earlier bridges do not block later ones.
    std::vector<Ring> sorted;
    for (auto& h : holes) {
        Ring c = Clean(h);
        if (c.size() >= 3) sorted.push_back(c);
    }
    auto maxX = [](const Ring& r) {
        double m = r[0].x;
        for (auto& p : r) m = std::max(m, p.x);
        return m;
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Ring& a, const Ring& b) { return maxX(a) > maxX(b); });
    for (auto& h : sorted) {
        std::vector<QnVector2> hole = FromRing(h);
        Ring hf = ToRing(hole);  // the hole at float precision, as the bridge sees it
        addRing(hf);
        outline = Vertices::BridgeHole(outline, hole).outline;
    }

    std::vector<int> ids;
    ids.reserve(outline.size());
    for (auto& v : outline) ids.push_back(id(ToP(v)));
    std::vector<std::array<int, 3>> tris;
    EarClipIds(pts, ids, tris);

    // Lawson flips, bounded so that rounding can never make them cycle.
    const size_t maxFlips = 64 + 8 * tris.size() * tris.size();
    size_t flips = 0;
    double minX = pts[0].x, maxXv = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x), maxXv = std::max(maxXv, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    double s2 = (maxXv - minX) * (maxXv - minX) + (maxY - minY) * (maxY - minY);
    const double circleEps = 1e-12 * s2 * s2, areaEps = 1e-12 * s2;
    bool changed = true;
    while (changed && flips < maxFlips) {
        changed = false;
        std::map<Edge, std::vector<std::pair<size_t, int>>> edges;  // edge -> (triangle, corner opposite)
        for (size_t t = 0; t < tris.size(); ++t)
            for (int k = 0; k < 3; ++k)
                edges[Key(tris[t][static_cast<size_t>(k)], tris[t][static_cast<size_t>((k + 1) % 3)])].push_back(
                    {t, (k + 2) % 3});
        for (auto& [e, users] : edges) {
            if (users.size() != 2 || constrained.count(e)) continue;
            auto [t1, o1] = users[0];
            auto [t2, o2] = users[1];
            auto& A = tris[t1];
            auto& B = tris[t2];
            // A = (a, b, c) with c opposite the edge; B holds d opposite it.
            int c = A[static_cast<size_t>(o1)], a = A[static_cast<size_t>((o1 + 1) % 3)],
                b = A[static_cast<size_t>((o1 + 2) % 3)];
            int d = B[static_cast<size_t>(o2)];
            P pa = pts[static_cast<size_t>(a)], pb = pts[static_cast<size_t>(b)], pc = pts[static_cast<size_t>(c)],
              pd = pts[static_cast<size_t>(d)];
            if (!(InCircle(pa, pb, pc, pd) > circleEps)) continue;
            if (!(Area(pc, pa, pd) > areaEps) || !(Area(pd, pb, pc) > areaEps)) continue;  // not convex
            A = {c, a, d};
            B = {d, b, c};
            ++flips;
            changed = true;
            break;  // the edge table is stale now
        }
    }

    std::vector<Ring> out;
    out.reserve(tris.size());
    for (auto& t : tris)
        out.push_back({pts[static_cast<size_t>(t[0])], pts[static_cast<size_t>(t[1])], pts[static_cast<size_t>(t[2])]});
    return out;
}

}  // namespace Quendal::tools

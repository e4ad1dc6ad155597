// Ear clipping (Earclip and the base of Delauny) and the flipcode triangulator.
#include <algorithm>
#include <cmath>

#include "fight/quendal/tools/Decompose.h"

namespace Quendal::tools {

namespace {
// Squared diagonal of the points' bounding box, used to scale a tolerance: points spanning 3 by 4
// give 25. An empty list, or points that all coincide, answer 1 so that the tolerance does not
// collapse to zero.
double Scale2(const std::vector<P>& pts) {
    if (pts.empty()) return 1;
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    double s = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);
    return s > 0 ? s : 1;
}
}  // namespace

// The ring is taken by value because it is consumed: each pass erases one id or returns, so the
// loop ends.
void EarClipIds(const std::vector<P>& pts, std::vector<int> ring, std::vector<std::array<int, 3>>& triangles) {
    // An area grows with the square of the size, so scaling by the squared diagonal keeps the
    // flatness test the same for small and large outlines.
    const double flat = 1e-12 * Scale2(pts);
    auto at = [&](size_t i) { return pts[static_cast<size_t>(ring[i])]; };
    while (ring.size() > 3) {
        size_t n = ring.size();
        size_t ear = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            size_t ip = (i + n - 1) % n, in = (i + 1) % n;
            P a = at(ip), b = at(i), c = at(in);
            if (!(Area(a, b, c) > flat)) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                int id = ring[k];
                if (id == ring[ip] || id == ring[i] || id == ring[in]) continue;
                P p = pts[static_cast<size_t>(id)];
                // The id test above misses a coincident point stored under another id, as
                // EarclipDecompose produces for repeated vertices. Counting it as inside could
                // block a valid ear.
                if (p == a || p == b || p == c) continue;
                // Only reflex (or straight) vertices can lie in an ear.
                P kp = at((k + n - 1) % n), kn = at((k + 1) % n);
                if (Area(kp, p, kn) > flat) continue;
                if (InTriangle(p, a, b, c)) empty = false;
            }
            if (empty) ear = i;
        }
        if (ear == n) {
            // No ear: drop a flat vertex (it carries no area) or give up on a non-simple ring.
            size_t flatVertex = n;
            for (size_t i = 0; i < n && flatVertex == n; ++i)
                if (std::fabs(Area(at((i + n - 1) % n), at(i), at((i + 1) % n))) <= flat) flatVertex = i;
            if (flatVertex == n) return;
            ring.erase(ring.begin() + static_cast<long>(flatVertex));
            continue;
        }
        triangles.push_back({ring[(ear + n - 1) % n], ring[ear], ring[(ear + 1) % n]});
        ring.erase(ring.begin() + static_cast<long>(ear));
    }
    // The last three ids get the same flatness test, so a degenerate rest adds no triangle. A ring
    // of fewer than three ids adds nothing either.
    if (ring.size() == 3 && Area(at(0), at(1), at(2)) > flat) triangles.push_back({ring[0], ring[1], ring[2]});
}

std::vector<Ring> EarclipDecompose(const Ring& ring) {
    std::vector<int> ids(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) ids[i] = static_cast<int>(i);
    std::vector<std::array<int, 3>> tris;
    EarClipIds(ring, ids, tris);
    std::vector<Ring> out;
    out.reserve(tris.size());
    for (auto& t : tris) out.push_back({ring[static_cast<size_t>(t[0])], ring[static_cast<size_t>(t[1])], ring[static_cast<size_t>(t[2])]});
    return out;
}

// ---------------------------------------------------------------- flipcode

namespace {
constexpr double kSnipEpsilon = 1e-10;

// u, v and w are positions in V, which in turn holds indexes into r. Unlike EarClipIds, this tests
// the other remaining vertices whether they are reflex or not.
bool Snip(const Ring& r, int u, int v, int w, int nv, const std::vector<int>& V) {
    P a = r[static_cast<size_t>(V[static_cast<size_t>(u)])], b = r[static_cast<size_t>(V[static_cast<size_t>(v)])],
      c = r[static_cast<size_t>(V[static_cast<size_t>(w)])];
    if (kSnipEpsilon > Area(a, b, c)) return false;
    for (int p = 0; p < nv; ++p) {
        if (p == u || p == v || p == w) continue;
        P q = r[static_cast<size_t>(V[static_cast<size_t>(p)])];
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) return false;
    }
    return true;
}
}  // namespace

std::vector<Ring> FlipcodeDecompose(const Ring& r) {
    std::vector<Ring> out;
    int n = static_cast<int>(r.size());
    if (n < 3) return out;
    // V lists the vertices not yet cut off, in counter-clockwise order. A clockwise ring is read
    // backwards: n = 4 gives 3, 2, 1, 0.
    std::vector<int> V(static_cast<size_t>(n));
    // The ring is counter-clockwise already; keep the classic orientation check anyway.
    if (SignedArea(r) > 0)
        for (int i = 0; i < n; ++i) V[static_cast<size_t>(i)] = i;
    else
        for (int i = 0; i < n; ++i) V[static_cast<size_t>(i)] = (n - 1) - i;
    int nv = n;
    int count = 2 * nv;  // error detection: a bad polygon stops the loop
    // Starting at the last position makes the first candidate wrap around: a convex pentagon
    // yields vertices (4, 0, 1), then (1, 2, 3), then (3, 4, 1).
    for (int v = nv - 1; nv > 2;) {
        // Gives up after 2 * nv failed candidates in a row and returns the triangles cut so far.
        if (0 >= (count--)) return out;
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (Snip(r, u, v, w, nv, V)) {
            out.push_back({r[static_cast<size_t>(V[static_cast<size_t>(u)])], r[static_cast<size_t>(V[static_cast<size_t>(v)])],
                           r[static_cast<size_t>(V[static_cast<size_t>(w)])]});
            // After the erase, v names the vertex that followed the cut one, so the next candidate
            // starts there. If the cut one was last, u wraps to 0.
            V.erase(V.begin() + v);
            --nv;
            count = 2 * nv;
        }
    }
    return out;
}

}  // namespace Quendal::tools

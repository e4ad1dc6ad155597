// Bayazit's convex decomposition: each reflex vertex is resolved by a diagonal to the best
// vertex it can see in the range its two edge extensions enclose, or by a Steiner point
// between those extensions when no vertex lies in that range. Convex pieces above the vertex
// limit are halved (halves of a convex polygon stay convex).
#include <cmath>
#include <limits>

#include "fight/quendal/tools/Decompose.h"

namespace Quendal::tools {

namespace {

struct Poly {
    const Ring& r;
    P at(long i) const {
        long n = static_cast<long>(r.size());
        return r[static_cast<size_t>(((i % n) + n) % n)];
    }
};

bool Left(P a, P b, P c) { return Area(a, b, c) > 0; }
bool LeftOn(P a, P b, P c) { return Area(a, b, c) >= 0; }
bool Right(P a, P b, P c) { return Area(a, b, c) < 0; }
bool RightOn(P a, P b, P c) { return Area(a, b, c) <= 0; }

bool Reflex(const Poly& p, long i) { return Right(p.at(i - 1), p.at(i), p.at(i + 1)); }

// The crossing of the infinite lines p1p2 and q1q2 (the origin when parallel).
P LineInt(P p1, P p2, P q1, P q2) {
    double a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
    double a2 = q2.y - q1.y, b2 = q1.x - q2.x, c2 = a2 * q1.x + b2 * q1.y;
    double det = a1 * b2 - a2 * b1;
    if (det == 0) return {0, 0};
    return {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
}

bool CanSee(const Poly& p, long i, long j) {
    long n = static_cast<long>(p.r.size());
    if (Reflex(p, i)) {
        if (LeftOn(p.at(i), p.at(i - 1), p.at(j)) && RightOn(p.at(i), p.at(i + 1), p.at(j))) return false;
    } else {
        if (RightOn(p.at(i), p.at(i + 1), p.at(j)) || LeftOn(p.at(i), p.at(i - 1), p.at(j))) return false;
    }
    if (Reflex(p, j)) {
        if (LeftOn(p.at(j), p.at(j - 1), p.at(i)) && RightOn(p.at(j), p.at(j + 1), p.at(i))) return false;
    } else {
        if (RightOn(p.at(j), p.at(j + 1), p.at(i)) || LeftOn(p.at(j), p.at(j - 1), p.at(i))) return false;
    }
    long ii = ((i % n) + n) % n, jj = ((j % n) + n) % n;
    for (long k = 0; k < n; ++k) {
        long k1 = (k + 1) % n;
        if (k == ii || k1 == ii || k == jj || k1 == jj) continue;
        if (SegmentsIntersect(p.at(i), p.at(j), p.at(k), p.at(k1))) return false;
    }
    return true;
}

Ring Copy(const Poly& p, long i, long j) {
    long n = static_cast<long>(p.r.size());
    while (j < i) j += n;
    Ring out;
    for (; i <= j; ++i) out.push_back(p.at(i));
    return out;
}

void Decompose(const Ring& ring, int maxVertices, std::vector<Ring>& out, int depth);

// The fallback for rings the diagonals cannot split (self-touching input): its ear triangles.
void Fallback(const Ring& ring, std::vector<Ring>& out) {
    for (auto& t : EarclipDecompose(ring)) out.push_back(t);
}

void Split(const Ring& ring, const Ring& lower, const Ring& upper, int maxVertices, std::vector<Ring>& out,
           int depth) {
    if (lower.size() < 3 || upper.size() < 3 || lower.size() >= ring.size() + 1 || upper.size() >= ring.size() + 1) {
        Fallback(ring, out);
        return;
    }
    Decompose(Clean(lower), maxVertices, out, depth + 1);
    Decompose(Clean(upper), maxVertices, out, depth + 1);
}

void Decompose(const Ring& ring, int maxVertices, std::vector<Ring>& out, int depth) {
    if (ring.size() < 3) return;
    if (depth > 4 * static_cast<int>(ring.size()) + 64) {
        Fallback(ring, out);
        return;
    }
    Poly p{ring};
    long n = static_cast<long>(ring.size());
    for (long i = 0; i < n; ++i) {
        if (!Reflex(p, i)) continue;
        const double inf = std::numeric_limits<double>::infinity();
        double upperDist = inf, lowerDist = inf;
        P upperInt, lowerInt;
        long upperIndex = -1, lowerIndex = -1;
        for (long j = 0; j < n; ++j) {
            // The extension of edge (i-1, i) meets edge (j-1, j)?
            if (Left(p.at(i - 1), p.at(i), p.at(j)) && RightOn(p.at(i - 1), p.at(i), p.at(j - 1))) {
                P q = LineInt(p.at(i - 1), p.at(i), p.at(j), p.at(j - 1));
                if (Right(p.at(i + 1), p.at(i), q)) {
                    double d = Dist2(p.at(i), q);
                    if (d < lowerDist) {
                        lowerDist = d;
                        lowerInt = q;
                        lowerIndex = j;
                    }
                }
            }
            // The extension of edge (i+1, i) meets edge (j, j+1)?
            if (Left(p.at(i + 1), p.at(i), p.at(j + 1)) && RightOn(p.at(i + 1), p.at(i), p.at(j))) {
                P q = LineInt(p.at(i + 1), p.at(i), p.at(j), p.at(j + 1));
                if (Left(p.at(i - 1), p.at(i), q)) {
                    double d = Dist2(p.at(i), q);
                    if (d < upperDist) {
                        upperDist = d;
                        upperInt = q;
                        upperIndex = j;
                    }
                }
            }
        }
        if (lowerIndex < 0 || upperIndex < 0) continue;  // not a true reflex vertex of a simple ring

        Ring lower, upper;
        if (lowerIndex == (upperIndex + 1) % n) {
            // No vertex between the extensions: cut at a Steiner point between them.
            P s = (lowerInt + upperInt) * 0.5;
            lower = Copy(p, i, upperIndex);
            lower.push_back(s);
            upper = Copy(p, lowerIndex, i);
            upper.push_back(s);
        } else {
            double highestScore = 0;
            long bestIndex = -1;
            long hi = upperIndex;
            while (hi < lowerIndex) hi += n;
            for (long j = lowerIndex; j <= hi; ++j) {
                long jj = j % n;
                if (jj == i || jj == (i + 1) % n || jj == (i + n - 1) % n) continue;
                if (!CanSee(p, i, j)) continue;
                double score = 1.0 / (Dist2(p.at(i), p.at(j)) + 1.0);
                if (Reflex(p, j)) {
                    if (RightOn(p.at(j - 1), p.at(j), p.at(i)) && LeftOn(p.at(j + 1), p.at(j), p.at(i)))
                        score += 3;
                    else
                        score += 2;
                } else {
                    score += 1;
                }
                if (score > highestScore) {
                    bestIndex = jj;
                    highestScore = score;
                }
            }
            if (bestIndex < 0) continue;
            lower = Copy(p, i, bestIndex);
            upper = Copy(p, bestIndex, i);
        }
        Split(ring, lower, upper, maxVertices, out, depth);
        return;
    }

    // Convex: halve until within the vertex limit.
    if (n > maxVertices) {
        Ring lower = Copy(p, 0, n / 2), upper = Copy(p, n / 2, 0);
        Decompose(lower, maxVertices, out, depth + 1);
        Decompose(upper, maxVertices, out, depth + 1);
        return;
    }
    out.push_back(ring);
}

}  // namespace

std::vector<Ring> BayazitDecompose(const Ring& ring, int maxVertices) {
    std::vector<Ring> out;
    if (maxVertices < 3) maxVertices = 3;
    Decompose(ring, maxVertices, out, 0);
    return out;
}

}  // namespace Quendal::tools

#pragma once
// The decompositions behind Triangulate::ConvexPartition (internal to the tools). Each takes a
// cleaned counter-clockwise ring and returns counter-clockwise pieces.
#include <array>
#include <vector>

#include "fight/quendal/tools/PolygonMath.h"

namespace Quendal::tools {

// Triangles by ear clipping.
std::vector<Ring> EarclipDecompose(const Ring& ring);
// Convex pieces of at most maxVertices vertices by Bayazit's decomposition.
std::vector<Ring> BayazitDecompose(const Ring& ring, int maxVertices);
// Triangles by the snip test of the classic flipcode triangulator.
std::vector<Ring> FlipcodeDecompose(const Ring& ring);
// Seidel's trapezoidation (its segments shuffled by the package generator seeded 0): the
// trapezoids themselves, corners closer than tolerance merged, or triangles made from them.
std::vector<Ring> SeidelDecompose(const Ring& ring, double tolerance, bool trapezoids);
// Constrained Delaunay triangles of the ring with its holes bridged in.
std::vector<Ring> DelaunayDecompose(const Ring& ring, const std::vector<Ring>& holes);

// Ear clipping over a ring of point ids (points may repeat through hole bridges). Appends
// counter-clockwise triangles of ids; stops when no ear is left.
void EarClipIds(const std::vector<P>& points, std::vector<int> ring, std::vector<std::array<int, 3>>& triangles);

}  // namespace Quendal::tools

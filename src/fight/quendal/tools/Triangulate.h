#pragma once
// The front end of the polygon decompositions: a polygon into convex pieces.
#include <vector>

#include "fight/quendal/FP.h"
#include "fight/quendal/tools/Vertices.h"

namespace Quendal::Physics2D {

enum class TriangulationAlgorithm { Earclip = 0, Bayazit = 1, Flipcode = 2, Seidel = 3, SeidelTrapezoids = 4, Delauny = 5 };

class Triangulate {
public:
    // Fewer than 4 vertices: the input itself; else the pieces of the chosen decomposition
    // (Delauny also cuts out vertices.Holes). With discardAndFixInvalid, each piece is made
    // counter-clockwise without repeated or straight vertices, and pieces that still fail
    // Vertices::CheckPolygon are dropped. An unknown algorithm throws std::out_of_range("algorithm").
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices, TriangulationAlgorithm algorithm,
                                                 bool discardAndFixInvalid = true, FP tolerance = FP(0.001f));
};

}  // namespace Quendal::Physics2D

/*
 * Splits a polygon into convex pieces with a selectable algorithm. The input is cleaned into a
 * ring of doubles, handed to one of the decompositions, and the resulting rings are turned back
 * into Vertices. If asked, a last pass cleans the pieces again and keeps those that CheckPolygon
 * accepts.
 */
#include "fight/quendal/tools/Triangulate.h"

#include <stdexcept>

#include "fight/quendal/Settings.h"
#include "fight/quendal/tools/Decompose.h"

namespace Quendal::Physics2D {

namespace {

// Repeated and straight vertices dropped, counter-clockwise; the points themselves unchanged.
Vertices Fix(const Vertices& piece) {
    tools::Ring r = tools::Clean(tools::ToRing(piece));
    return Vertices(tools::FromRing(r));
}

}  // namespace

std::vector<Vertices> Triangulate::ConvexPartition(const Vertices& vertices, TriangulationAlgorithm algorithm,
                                                   bool discardAndFixInvalid, FP tolerance) {
    int a = static_cast<int>(algorithm);
    // Script bindings cast a raw integer to the enum, so the range is tested first, even for
    // inputs too small to be decomposed.
    if (a < 0 || a > static_cast<int>(TriangulationAlgorithm::Delauny)) throw std::out_of_range("algorithm");

    std::vector<Vertices> pieces;
    if (vertices.size() < 4) {
        // The cast hands over the points alone, without the polygon's Holes.
        pieces.push_back(Vertices(static_cast<const std::vector<QnVector2>&>(vertices)));
    } else {
        tools::Ring ring = tools::Clean(tools::ToRing(vertices));
        std::vector<tools::Ring> out;
        // A polygon that cleaning reduces to fewer than three points yields no pieces at all, not
        // an error.
        if (ring.size() >= 3) {
            switch (algorithm) {
                case TriangulationAlgorithm::Earclip: out = tools::EarclipDecompose(ring); break;
                case TriangulationAlgorithm::Bayazit:
                    out = tools::BayazitDecompose(ring, Settings::SolverPolygonVertices);
                    break;
                case TriangulationAlgorithm::Flipcode: out = tools::FlipcodeDecompose(ring); break;
                case TriangulationAlgorithm::Seidel:
                    out = tools::SeidelDecompose(ring, tolerance._floatValue, false);
                    break;
                case TriangulationAlgorithm::SeidelTrapezoids:
                    out = tools::SeidelDecompose(ring, tolerance._floatValue, true);
                    break;
                case TriangulationAlgorithm::Delauny: {
                    std::vector<tools::Ring> holes;
                    // Null entries are skipped. Holes are passed on without Clean, unlike the
                    // outline.
                    for (auto& h : vertices.Holes)
                        if (h) holes.push_back(tools::ToRing(*h));
                    out = tools::DelaunayDecompose(ring, holes);
                    break;
                }
            }
        }
        pieces.reserve(out.size());
        for (auto& r : out) pieces.push_back(Vertices(tools::FromRing(r)));
    }

    if (!discardAndFixInvalid) return pieces;
    std::vector<Vertices> valid;
    valid.reserve(pieces.size());
    for (auto& p : pieces) {
        // Cleaning is repeated because rounding back to float can make points coincide or line up
        // that were distinct as doubles.
        Vertices fixed = Fix(p);
        if (fixed.CheckPolygon() == PolygonError::NoError) valid.push_back(std::move(fixed));
    }
    return valid;
}

}  // namespace Quendal::Physics2D

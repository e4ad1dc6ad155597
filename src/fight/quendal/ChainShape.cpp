/*
 * Checks and stores a run of connected edges, then answers queries on one edge at a time by
 * copying it into a temporary EdgeShape. OriginVertices is the template and Vertices the working
 * copy that queries read; RebuildFromOrigin derives the second from the first. New vertices are
 * checked before they are stored, so a rejected set leaves the shape as it was.
 */
#include "fight/quendal/ChainShape.h"

#include <stdexcept>

#include "fight/quendal/B2Convert.h"

namespace Quendal {

using detail::FromB2;
using detail::ToB2;

ChainShape::ChainShape() : Shape(Quendal::ShapeType::Chain, Settings::PolygonRadius) {}

namespace {
// Returns an empty string when the vertices are usable. Only neighbours are measured against each
// other, so a chain may come back to an earlier point.
std::string ChainError(const std::vector<QnVector2>& v, bool loop) {
    if (loop && v.size() < 3) return "a chain loop needs at least 3 vertices";
    if (!loop && v.size() < 2) return "a chain needs at least 2 vertices";
    for (auto& p : v)
        if (!detail::Finite(p)) return "chain vertices must be finite numbers";
    // Squared to match b2DistanceSquared; a gap exactly equal to the slop is refused too.
    const float slop2 = b2_linearSlop * b2_linearSlop;
    for (size_t i = 1; i < v.size(); ++i) {
        if (!(b2DistanceSquared(ToB2(v[i - 1]), ToB2(v[i])) > slop2))
            return "chain vertices must be more than 0.005 apart";
    }
    // The closing edge counts as well, so a loop must not repeat its first vertex at the end.
    if (loop && !(b2DistanceSquared(ToB2(v.back()), ToB2(v.front())) > slop2))
        return "chain vertices must be more than 0.005 apart";
    return {};
}
}  // namespace

void ChainShape::CreateChain(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, false);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
    IsLoop = false;
    HasPrevVertex = HasNextVertex = false;
}

void ChainShape::CreateLoop(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, true);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
    IsLoop = true;
    HasPrevVertex = HasNextVertex = false;
}

void ChainShape::Set(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, IsLoop);
    if (!error.empty()) throw std::invalid_argument(error);
    Vertices = OriginVertices = vertices;
}

// Vertices keeps its old values until RebuildFromOrigin runs.
void ChainShape::SetOrigin(const std::vector<QnVector2>& vertices) {
    std::string error = ChainError(vertices, IsLoop);
    if (!error.empty()) throw std::invalid_argument(error);
    OriginVertices = vertices;
}

void ChainShape::Clear() {
    Vertices.clear();
    OriginVertices.clear();
    IsLoop = HasPrevVertex = HasNextVertex = false;
    PrevVertex = NextVertex = QnVector2::zero;
}

// Four vertices give 3 edges when open and 4 as a loop.
int ChainShape::GetChildCount() const {
    int n = Count();
    if (n < 2) return 0;
    return IsLoop ? n : n - 1;
}

// Mirrors the second vertex through the first, so the ghost edge continues the first one straight:
// (0,0), (1,0) gives (-1,0). Needs two vertices.
QnVector2 ChainShape::SolverPrevVertex() const {
    if (HasPrevVertex) return PrevVertex;
    return Vertices[0] * FP::Two - Vertices[1];
}

QnVector2 ChainShape::SolverNextVertex() const {
    if (HasNextVertex) return NextVertex;
    size_t n = Vertices.size();
    return Vertices[n - 1] * FP::Two - Vertices[n - 2];
}

void ChainShape::GetChildEdge(EdgeShape& edge, int index) const {
    CheckChild(index, GetChildCount());
    int n = Count();
    int i2 = (index + 1) % n;
    edge.Vertex1 = edge.OriginVertex1 = Vertices[index];
    edge.Vertex2 = edge.OriginVertex2 = Vertices[i2];
    edge.HasVertex0 = edge.HasVertex3 = true;
    if (IsLoop) {
        // Adding n keeps the index from going negative at 0. In a loop of 4, edge 3 runs from
        // vertex 3 to 0, with ghosts 2 and 1.
        edge.Vertex0 = Vertices[(index + n - 1) % n];
        edge.Vertex3 = Vertices[(index + 2) % n];
    } else {
        edge.Vertex0 = index > 0 ? Vertices[index - 1] : SolverPrevVertex();
        edge.Vertex3 = index < n - 2 ? Vertices[index + 2] : SolverNextVertex();
    }
}

std::string ChainShape::GeometryError() const { return ChainError(Vertices, IsLoop); }

bool ChainShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf,
                         int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, GetChildCount());
    EdgeShape edge;
    GetChildEdge(edge, childIndex);
    return edge.RayCast(output, input, xf, 0);
}

void ChainShape::ComputeAABB(AABB& aabb, const Transform& xf, int childIndex) const {
    CheckGeometry();
    CheckChild(childIndex, GetChildCount());
    EdgeShape edge;
    GetChildEdge(edge, childIndex);
    b2EdgeShape s;
    // The bounds depend on the two end points alone, so the ghost vertices can be left out.
    s.SetTwoSided(ToB2(edge.Vertex1), ToB2(edge.Vertex2));
    b2AABB box;
    s.ComputeAABB(&box, ToB2(xf), 0);
    aabb = FromB2(box);
}

// Edges enclose no area, so density has no effect.
void ChainShape::ComputeMass(MassData& massData, FP density) const {
    massData.Mass = FP::Zero;
    massData.Center = QnVector2::zero;
    massData.Inertia = FP::Zero;
}

std::string ChainShape::RebuildFromOrigin(const QnVector2& localPosition, const Rot& localRot,
                                          const QnVector2& bodyScale, const QnVector2& shapeScale) {
    // Reversed when mirrored, which keeps the solid side where it was.
    std::vector<QnVector2> v = detail::PlaceVertices(OriginVertices, localPosition, localRot, bodyScale, shapeScale);
    // Scaling can bring neighbours too close: a 0.01 edge at scale 0.4 becomes 0.004 and is
    // refused. The error is returned, not thrown, and the previous Vertices stay in place.
    std::string error = ChainError(v, IsLoop);
    if (!error.empty()) return error;
    Vertices = std::move(v);
    return {};
}

}  // namespace Quendal

#pragma once
// Merges a decal's masks into its polygon collider: each active polygon collider path of a
// mask, in the decal's space, is split into convex pieces, and the pieces are united one after
// another (Clipper, even-odd) at the clipping helper's integer scale.
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Mesh.h"

class Decal;
class DecalMask;

class DecalBuilder {
public:
    using Path = std::vector<Engine::Vector2>;

    static std::vector<Engine::Vector3> bufVertices;
    static std::vector<Engine::Vector3> bufNormals;
    static std::vector<Engine::Vector2> bufTexCoords;
    static std::vector<int> bufIndices;

    // The union in the decal's space; written into the decal's collider when it has a polygon
    // collider (another kind of collider, or none, gets nothing). Destroyed or missing masks are
    // skipped; a mask path the convex partition loses area of is logged.
    static std::vector<Path> Merge(Decal& decal, const std::vector<std::shared_ptr<DecalMask>>& masks);
    // The union of the given paths (each one piece), as Merge unites its pieces.
    static std::vector<Path> Union(const std::vector<Path>& pieces);

    // Appends the mask's triangle mesh (vertices and triangles, in the mask's space) to the
    // buffers: the points go into the decal's space, their texture coordinates follow the decal
    // sprite's texture rectangle (centred, 100 pixels a unit), the indices are offset by the
    // vertices already buffered. False, and nothing appended, without a sprite texture;
    // invalid_argument for indices outside the mask's vertices or a count not in threes.
    static bool AppendMask(const Decal& decal, const DecalMask& mask);
    // Null when no index is buffered; otherwise fills the given mesh (or a new one) from the
    // buffers (one triangle list, texture channel 0, normals recomputed). The buffers are
    // emptied either way.
    static std::shared_ptr<Engine::Mesh> CreateMesh(std::shared_ptr<Engine::Mesh> mesh = nullptr);
};

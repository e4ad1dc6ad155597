#pragma once
// Small authored meshes in the x-z plane.
#include <memory>

#include "platform/packages/navmesh/NavMesh.h"

namespace NavFixtures {

// A "U": a left column (x 0..1, z 0..3), a top bar (x 1..3, z 2..3) and a right column
// (x 3..4, z 0..3), as five quads meeting edge to edge. From the bottom of one column to the
// other the way runs over the bar.
inline std::shared_ptr<Engine::NavMeshData> UShape() {
    using V = Engine::Vector3;
    return Engine::NavMeshData::FromPolygons(
        {V(0, 0, 0), V(1, 0, 0), V(1, 0, 2), V(0, 0, 2), V(1, 0, 3), V(0, 0, 3), V(3, 0, 2), V(3, 0, 3), V(3, 0, 0),
         V(4, 0, 0), V(4, 0, 2), V(4, 0, 3)},
        {{0, 1, 2, 3}, {3, 2, 4, 5}, {2, 6, 7, 4}, {8, 9, 10, 6}, {6, 10, 11, 7}});
}

// A rectangle x 0..w, z 0..h of one polygon.
inline std::shared_ptr<Engine::NavMeshData> Rect(float w, float h) {
    using V = Engine::Vector3;
    return Engine::NavMeshData::FromPolygons({V(0, 0, 0), V(w, 0, 0), V(w, 0, h), V(0, 0, h)}, {{0, 1, 2, 3}});
}

}  // namespace NavFixtures

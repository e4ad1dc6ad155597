#pragma once
// The triangle of the Voronoi and Delaunay triangulation package: three sites with x and y.
#include <array>

namespace Delaunay {

struct Site {
    float x = 0.0f, y = 0.0f;
};

struct Triangle {
    std::array<Site, 3> sites{};
};

}  // namespace Delaunay

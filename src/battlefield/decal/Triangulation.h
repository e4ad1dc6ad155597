#pragma once
// Ear-clipping triangulation of a simple 2D polygon. Not reachable from scripts.
#include <vector>

#include "platform/engine/MathTypes.h"

class Triangulation {
public:
    // Indices into points, three per triangle; empty for fewer than 3 points. Ears are cut from
    // a counter-clockwise ring; when a pass cannot finish, "trying reversed polygon" is logged,
    // points is reversed in place and one more pass is made (its result, possibly partial, is
    // returned, with indices into the reversed list).
    static std::vector<int> Triangulate(std::vector<Engine::Vector2>& points);
};

#pragma once
// Clipping of float 2D outlines through the Clipper library: points are scaled by `multiplier`
// to 64-bit integer points, intersected under the even-odd rule and scaled back.
#include <atomic>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "battlefield/clipping/DelaunayTriangle.h"
#include "platform/engine/MathTypes.h"

class ClipperHelper {
public:
    using Points = std::vector<Engine::Vector2>;
    using PathList = std::vector<Points>;

    // The scale between float and integer coordinates (1000). Read on any thread; the scripts
    // may change it. One clip call reads it once and uses that value both ways.
    static inline std::atomic<float> multiplier{1000.0f};

    // Float points to integer paths: each component times the multiplier, the product in single
    // precision, truncated toward zero. A product that is not finite or does not fit a signed
    // 64-bit integer throws std::invalid_argument.
    static ClipperLib::Paths createPolygons(const Points& points);
    static ClipperLib::Paths createPolygons(const Delaunay::Triangle& triangle);
    static ClipperLib::Paths createPolygons(const PathList& paths);

    // The intersection of the subject (first argument) with the clip shape (second), even-odd for
    // both, in the library's order of paths and points. A failure of the library (an exception or
    // a failed execution) throws std::runtime_error: an empty result always means no overlap.
    static PathList clip(const Points& polygon, const Delaunay::Triangle& triangle);
    static PathList clip(const Points& a, const Points& b);
    static PathList clip(const PathList& a, const PathList& b);

private:
    static ClipperLib::Paths Scale(const Points& points, float scale);
    static ClipperLib::Paths Scale(const Delaunay::Triangle& triangle, float scale);
    static ClipperLib::Paths Scale(const PathList& paths, float scale);
    static PathList Intersect(const ClipperLib::Paths& subject, const ClipperLib::Paths& clipPaths, float scale);
};

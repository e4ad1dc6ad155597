/*
 * Converts float outlines to the Clipper library's integer paths, intersects them and converts the
 * result back. Every public call loads the multiplier once and hands it down as a plain argument,
 * so a change made meanwhile by a script cannot mix two scales in one call. Scale builds the
 * integer paths through AppendPoint and ToInt, which refuse unusable coordinates, and Intersect
 * runs the library and divides by the same scale.
 */
#include "battlefield/clipping/ClipperHelper.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/StringFormat.h"

namespace {

// Scales one coordinate and drops the fraction: 1.2345 at scale 1000 gives 1234, and -1.2345 gives
// -1234. The test is written as a negated "less than" so that NaN, for which every comparison is
// false, is refused along with infinities and values that are too large.
ClipperLib::cInt ToInt(float v, float scale) {
    float product = v * scale;
    // The cast is defined only below 2^63 in magnitude (2^63 is the float nearest INT64_MAX).
    if (!(std::fabs(product) < 9223372036854775808.0f))
        throw std::invalid_argument("ClipperHelper: the coordinate " + Engine::FloatToString(v) + " times " +
                                    Engine::FloatToString(scale) + " is not a 64-bit integer coordinate");
    return static_cast<ClipperLib::cInt>(product);
}

// Converts both components before touching the path, so a refused coordinate leaves no half-made
// point behind.
void AppendPoint(ClipperLib::Path& path, float x, float y, float scale) {
    ClipperLib::cInt ix = ToInt(x, scale);
    ClipperLib::cInt iy = ToInt(y, scale);
    path.emplace_back(ix, iy);
}

}  // namespace

// The result holds exactly one path even for no points, in which case that path is empty.
ClipperLib::Paths ClipperHelper::Scale(const Points& points, float scale) {
    ClipperLib::Paths out(1);
    out[0].reserve(points.size());
    for (const auto& p : points) AppendPoint(out[0], p.x, p.y, scale);
    return out;
}

ClipperLib::Paths ClipperHelper::Scale(const Delaunay::Triangle& triangle, float scale) {
    ClipperLib::Paths out(1);
    out[0].reserve(3);
    for (const auto& s : triangle.sites) AppendPoint(out[0], s.x, s.y, scale);
    return out;
}

// Path i of the result comes from path i of the input, empty ones included; an empty list gives no
// paths at all, unlike the single-outline form.
ClipperLib::Paths ClipperHelper::Scale(const PathList& paths, float scale) {
    ClipperLib::Paths out(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        out[i].reserve(paths[i].size());
        for (const auto& p : paths[i]) AppendPoint(out[i], p.x, p.y, scale);
    }
    return out;
}

ClipperLib::Paths ClipperHelper::createPolygons(const Points& points) {
    // Relaxed order is enough because the multiplier stands alone: no other data is published
    // through it.
    return Scale(points, multiplier.load(std::memory_order_relaxed));
}

ClipperLib::Paths ClipperHelper::createPolygons(const Delaunay::Triangle& triangle) {
    return Scale(triangle, multiplier.load(std::memory_order_relaxed));
}

ClipperLib::Paths ClipperHelper::createPolygons(const PathList& paths) {
    return Scale(paths, multiplier.load(std::memory_order_relaxed));
}

// Both inputs must already be scaled by the scale passed here, since the result is divided by it:
// an integer 1500 at scale 1000 comes back as 1.5. Integers beyond 2^24 may be rounded when they
// become floats.
ClipperHelper::PathList ClipperHelper::Intersect(const ClipperLib::Paths& subject,
                                                 const ClipperLib::Paths& clipPaths, float scale) {
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        bool added = clipper.AddPaths(clipPaths, ClipperLib::ptClip, true);
        // The call stands to the left of || so that it runs even when the clip paths were
        // accepted; the other way round, short-circuiting would skip the subject.
        added = clipper.AddPaths(subject, ClipperLib::ptSubject, true) || added;
        // With no edge at all (every path degenerate) the library reports a failed execution;
        // that is an empty intersection. Any other failed execution is an error.
        if (!added) return {};
        if (!clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
            throw std::runtime_error("ClipperHelper.clip: the clipping library failed to intersect the paths");
    } catch (const ClipperLib::clipperException& e) {
        // The library throws its own exception, for instance for coordinates beyond its range,
        // which is narrower than the one ToInt accepts. The runtime_error thrown above is not of
        // that type and passes this handler unchanged.
        throw std::runtime_error(std::string("ClipperHelper.clip: ") + e.what());
    }
    PathList out(solution.size());
    for (size_t i = 0; i < solution.size(); ++i) {
        out[i].reserve(solution[i].size());
        for (const auto& p : solution[i])
            out[i].emplace_back(static_cast<float>(p.X) / scale, static_cast<float>(p.Y) / scale);
    }
    return out;
}

ClipperHelper::PathList ClipperHelper::clip(const Points& polygon, const Delaunay::Triangle& triangle) {
    float scale = multiplier.load(std::memory_order_relaxed);
    return Intersect(Scale(polygon, scale), Scale(triangle, scale), scale);
}

ClipperHelper::PathList ClipperHelper::clip(const Points& a, const Points& b) {
    float scale = multiplier.load(std::memory_order_relaxed);
    return Intersect(Scale(a, scale), Scale(b, scale), scale);
}

ClipperHelper::PathList ClipperHelper::clip(const PathList& a, const PathList& b) {
    float scale = multiplier.load(std::memory_order_relaxed);
    return Intersect(Scale(a, scale), Scale(b, scale), scale);
}

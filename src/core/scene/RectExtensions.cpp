/*
 * Grows rectangles and finds where a segment enters one, by narrowing a range of the segment
 * parameter t axis by axis, with t 0 at p1 and t 1 at p2.
 */
#include "core/scene/RectExtensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Engine::Rect;
using Engine::Vector2;

namespace {
// Narrows [tNear, tFar] to where the segment lies within [lo, hi] on one axis.
bool Slab(float origin, float delta, float lo, float hi, float& tNear, float& tFar) {
    // A segment parallel to this axis would divide by almost zero; it passes only if it already
    // lies between the two sides, and leaves the range unchanged.
    if (std::abs(delta) < RectExtensions::Epsilon) return origin >= lo && origin <= hi;
    float t1 = (lo - origin) / delta;
    float t2 = (hi - origin) / delta;
    // The inner min and max sort the two crossings, as a negative delta meets `hi` first.
    tNear = std::max(tNear, std::min(t1, t2));
    tFar = std::min(tFar, std::max(t1, t2));
    return tNear <= tFar;
}
}  // namespace

bool RectExtensions::RayCast(const Rect& rect, Vector2 p1, Vector2 p2, Vector2& point) {
    point = Vector2::zero();
    Vector2 d = p2 - p1;
    float tNear = -std::numeric_limits<float>::max();
    float tFar = std::numeric_limits<float>::max();
    if (!Slab(p1.x, d.x, rect.xMin(), rect.xMax(), tNear, tFar)) return false;
    if (!Slab(p1.y, d.y, rect.yMin(), rect.yMax(), tNear, tFar)) return false;
    // For a rectangle from (0, 0) to (10, 10), the segment (-5, 5) to (5, 5) has tNear 0.5 and
    // enters at (0, 5). A negative tNear means the entry lies behind p1, above 1 beyond p2.
    if (tNear < 0 || tNear > 1) return false;
    point = p1 + d * tNear;
    return true;
}

Rect RectExtensions::Expand(const Rect& r, float e) { return {r.x - e, r.y - e, r.width + 2 * e, r.height + 2 * e}; }

Rect RectExtensions::Expand(const Rect& r, float horizontal, float vertical) {
    return {r.x - horizontal, r.y - vertical, r.width + 2 * horizontal, r.height + 2 * vertical};
}

Rect RectExtensions::Expand(const Rect& r, float left, float right, float top, float bottom) {
    return {r.x - left, r.y - top, r.width + left + right, r.height + top + bottom};
}

/*
 * Finds where two circles meet by locating the foot of their common chord on the line of centres
 * and stepping half a chord to either side.
 */
#include "battlefield/geometry/CircleCircleIntersection.h"

#include <algorithm>
#include <cmath>

#include "battlefield/geometry/FloatTolerance.h"

namespace Vantor::Algorithm {

bool CircleCircleIntersection::CheckIntersect(const Circle& circleA, const Circle& circleB) {
    float d = Engine::Vector2::Distance(circleA.center, circleB.center);
    return std::fabs(circleA.radius - circleB.radius) <= d && d <= circleA.radius + circleB.radius;
}

int CircleCircleIntersection::Intersect(const Circle& circleA, const Circle& circleB,
                                        std::vector<Engine::Vector2>& intersections) {
    intersections.clear();
    Engine::Vector2 a = circleA.center, b = circleB.center;
    float ra = circleA.radius, rb = circleB.radius;
    float d = Engine::Vector2::Distance(a, b);
    if (d < std::fabs(ra - rb) || d > ra + rb) return 0;

    float dd = d * d;
    float diff = ra * ra - rb * rb;
    float s = diff / (2 * dd);
    // Rounding near tangency can make this slightly negative; the clamp keeps the root from
    // becoming NaN.
    float t = std::sqrt(std::max(2 * (ra * ra + rb * rb) / dd - diff * diff / (dd * dd) - 1, 0.0f));
    // For radius 5 at (0, 0) and at (8, 0), s is 0 and t is 0.75, so p is (4, 0), o is (0, -3) and
    // the points are (4, -3) and (4, 3).
    Engine::Vector2 p((a.x + b.x) / 2 + s * (b.x - a.x), (a.y + b.y) / 2 + s * (b.y - a.y));
    Engine::Vector2 o(t / 2 * (b.y - a.y), t / 2 * (a.x - b.x));
    if (std::fabs(o.x) < kFloatEpsilon && std::fabs(o.y) < kFloatEpsilon) {
        intersections.push_back(p + o);
        return 1;
    }
    intersections.push_back(p + o);
    intersections.push_back(p - o);
    return 2;
}

}  // namespace Vantor::Algorithm

#pragma once
#include <vector>

#include "battlefield/geometry/Circle.h"

namespace Vantor::Algorithm {

class CircleCircleIntersection {
public:
    // True when the circles cross or touch: |rA - rB| <= d <= rA + rB.
    static bool CheckIntersect(const Circle& circleA, const Circle& circleB);
    // The crossing points (none, the touching point, or two) and their count. Circles with the
    // same centre give NaN points.
    static int Intersect(const Circle& circleA, const Circle& circleB, std::vector<Engine::Vector2>& intersections);
};

}  // namespace Vantor::Algorithm

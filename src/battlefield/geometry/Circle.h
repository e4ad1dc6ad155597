#pragma once
#include "platform/engine/MathTypes.h"

namespace Vantor::Algorithm {

class Circle {
public:
    Circle() = default;
    Circle(Engine::Vector2 center_, float radius_) : center(center_), radius(radius_) {}
    Circle(float x, float y, float radius_) : center(x, y), radius(radius_) {}

    // The point rA / (rA + rB) of the way from A's centre to B's: where the two touch when they
    // touch from outside.
    static Engine::Vector2 LerpCenterByRadius(const Circle& circleA, const Circle& circleB) {
        float t = circleA.radius / (circleA.radius + circleB.radius);
        return circleA.center + (circleB.center - circleA.center) * t;
    }

    Engine::Vector2 center;
    float radius = 0;
};

}  // namespace Vantor::Algorithm

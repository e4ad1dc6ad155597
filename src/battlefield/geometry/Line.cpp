/*
 * Point queries branch on b, which the constructor snaps to exactly 0 when tiny so that IsVertical
 * can compare exactly.
 */
#include "battlefield/geometry/Line.h"

#include "battlefield/geometry/FloatTolerance.h"

namespace Vantor::Algorithm {

Line::Line(float a_, float b_, float c_) : a(a_), b(Approximately(b_, 0.0f) ? 0.0f : b_), c(c_) {}

Engine::Vector2 Line::SamplePoint() const {
    if (b != 0) return {0, -c / b};
    return {-c / a, 0};
}

Engine::Vector2 Line::CalProjectedPoint(Engine::Vector2 sourcePoint) const {
    if (IsVertical()) return {-c / a, sourcePoint.y};
    float k = -a / b;
    float m = -c / b;
    // For y = x and the point (2, 0), x is 2 / 2 = 1.
    float x = (sourcePoint.x + k * (sourcePoint.y - m)) / (k * k + 1);
    return {x, k * x + m};
}

}  // namespace Vantor::Algorithm

#pragma once
// The line a*x + b*y + c = 0. A line is vertical when b is exactly 0.
#include "platform/engine/MathTypes.h"

namespace Vantor::Algorithm {

class Line {
public:
    Line() = default;
    // y = k*x + m.
    Line(float k, float m) : a(-k), b(1), c(-m) {}
    // b within the float tolerance of 0 is stored as exactly 0.
    Line(float a_, float b_, float c_);

    bool IsVertical() const { return b == 0; }
    float Slope() const { return -a / b; }
    // (0, -c/b), or (-c/a, 0) for a vertical line.
    Engine::Vector2 SamplePoint() const;
    float CalX(float y) const { return (-c - b * y) / a; }
    float CalY(float x) const { return (-c - a * x) / b; }
    // The foot of the perpendicular from the point.
    Engine::Vector2 CalProjectedPoint(Engine::Vector2 sourcePoint) const;

    float a = 0;
    float b = 1;
    float c = 0;
};

}  // namespace Vantor::Algorithm

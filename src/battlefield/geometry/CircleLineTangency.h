#pragma once
// Circle-line intersection and the circles that touch a circle and a line, computed in the
// "simple situation": the circle's centre at the origin and the line horizontal.
#include <array>
#include <vector>

#include "battlefield/geometry/Circle.h"
#include "battlefield/geometry/Line.h"
#include "battlefield/geometry/Matrix3x3.h"

namespace Vantor::Algorithm {

class CircleLineTangency {
public:
    // transformMatrix maps a point p to the rotation of p - centre that turns the line
    // horizontal; resultCircle is the circle at the origin, resultLine the line in that frame.
    static void TransformToSimpleSituaction(const Circle& sourceCircle, const Line& sourceLine,
                                            Matrix3x3& transformMatrix, Circle& resultCircle, Line& resultLine);
    // The two circles of the radius below the line y = lineY that touch it and touch the source
    // circle from outside: [(cx - h, y0), (cx + h, y0)]; NaN centres when there are none.
    static std::array<Circle, 2> CalCircleLineTangentSimpleSituation(const Circle& sourceCir, float lineY,
                                                                      float radius);
    // The same two circles for any circle and line, in the same order.
    static std::array<Circle, 2> CalCircleTangentWithCircleAndLine(const Circle& sourceCir, const Line& line,
                                                                    float radius);
    // Where a horizontal line crosses the circle (2 points, the touching point, or none).
    static int CalculateSimpleIntersection(const Circle& simpleCircle, const Line& simpleLine,
                                           std::vector<Engine::Vector2>& points);
    // The same for any line.
    static int CalculateIntersection(const Circle& circle, const Line& line, std::vector<Engine::Vector2>& points);
};

}  // namespace Vantor::Algorithm

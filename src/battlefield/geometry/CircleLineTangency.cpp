/*
 * Solves circle and line problems in a frame where the circle sits at the origin and the line is
 * horizontal, then maps the resulting points back with the inverse transform. Both general methods
 * follow that path, each with its own simple solver in the middle. The transform only moves and
 * turns, so radii and distances carry over unchanged.
 */
#include "battlefield/geometry/CircleLineTangency.h"

#include <cmath>

#include "battlefield/geometry/Matrix3x3Helpers.h"

namespace Vantor::Algorithm {

void CircleLineTangency::TransformToSimpleSituaction(const Circle& sourceCircle, const Line& sourceLine,
                                                     Matrix3x3& transformMatrix, Circle& resultCircle,
                                                     Line& resultLine) {
    Matrix3x3 translation = Matrix3x3Helpers::CreateTranslation(-sourceCircle.center);
    float angle = sourceLine.IsVertical() ? 1.5707964f : -std::atan(sourceLine.Slope());
    // The right-hand matrix applies first: the centre must reach the origin before the turn, or
    // the rotation would swing it away.
    transformMatrix = Matrix3x3Helpers::CreateRotation(angle) * translation;
    resultCircle = Circle(Engine::Vector2(0, 0), sourceCircle.radius);
    float y = Matrix3x3::MultiplyVector2(transformMatrix, sourceLine.SamplePoint()).y;
    resultLine = Line(0.0f, y);
}

std::array<Circle, 2> CircleLineTangency::CalCircleLineTangentSimpleSituation(const Circle& sourceCir, float lineY,
                                                                               float radius) {
    float cx = sourceCir.center.x, cy = sourceCir.center.y;
    // Places both circles on the lower side of the line in this frame, touching it from below.
    float y0 = lineY - radius;
    float reach = sourceCir.radius + radius;
    // The centres lie radius plus radius apart, which leaves a right triangle. Source radius 3,
    // new radius 2 and a line at -1 give y0 = -3, reach 5 and h = 4, so the centres are (-4, -3)
    // and (4, -3). When y0 is further from the source centre than reach, h is NaN and so are both
    // x values.
    float h = std::sqrt(reach * reach - (y0 - cy) * (y0 - cy));
    return {Circle(Engine::Vector2(cx - h, y0), radius), Circle(Engine::Vector2(cx + h, y0), radius)};
}

std::array<Circle, 2> CircleLineTangency::CalCircleTangentWithCircleAndLine(const Circle& sourceCir,
                                                                             const Line& line, float radius) {
    Matrix3x3 transform;
    Circle simpleCircle;
    Line simpleLine;
    TransformToSimpleSituaction(sourceCir, line, transform, simpleCircle, simpleLine);
    auto circles = CalCircleLineTangentSimpleSituation(simpleCircle, simpleLine.SamplePoint().y, radius);
    Matrix3x3 inverse = transform.Inverse();
    for (auto& c : circles) c.center = Matrix3x3::MultiplyVector2(inverse, c.center);
    return circles;
}

int CircleLineTangency::CalculateSimpleIntersection(const Circle& simpleCircle, const Line& simpleLine,
                                                    std::vector<Engine::Vector2>& points) {
    points.clear();
    float y = simpleLine.SamplePoint().y;
    float d = y - simpleCircle.center.y;
    float r = simpleCircle.radius;
    float cx = simpleCircle.center.x;
    if (std::fabs(d) < r) {
        float w = std::sqrt(r * r - d * d);
        points.emplace_back(cx - w, y);
        points.emplace_back(cx + w, y);
        return 2;
    }
    // Tangency is an exact float comparison, so a rounded near-touch yields two close points or
    // none.
    if (std::fabs(d) == r) {
        points.emplace_back(cx, y);
        return 1;
    }
    return 0;
}

int CircleLineTangency::CalculateIntersection(const Circle& circle, const Line& line,
                                              std::vector<Engine::Vector2>& points) {
    Matrix3x3 transform;
    Circle simpleCircle;
    Line simpleLine;
    TransformToSimpleSituaction(circle, line, transform, simpleCircle, simpleLine);
    int count = CalculateSimpleIntersection(simpleCircle, simpleLine, points);
    Matrix3x3 inverse = transform.Inverse();
    // Points are mapped in place, keeping their order; with no intersection the list is empty and
    // the loop does nothing.
    for (auto& p : points) p = Matrix3x3::MultiplyVector2(inverse, p);
    return count;
}

}  // namespace Vantor::Algorithm

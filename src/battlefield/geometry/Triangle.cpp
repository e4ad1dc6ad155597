#include "battlefield/geometry/Triangle.h"

namespace Vantor::Algorithm {
namespace {
// The engine's min/max: the second argument when the comparison fails (NaN).
float Min(float x, float y) { return x < y ? x : y; }
float Max(float x, float y) { return x > y ? x : y; }
}  // namespace

Triangle::Triangle(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c) : vertexes{a, b, c} {
    float xMin = Min(Min(a.x, b.x), c.x), xMax = Max(Max(a.x, b.x), c.x);
    float yMin = Min(Min(a.y, b.y), c.y), yMax = Max(Max(a.y, b.y), c.y);
    SurroundRect = Engine::Rect(xMin, yMin, xMax - xMin, yMax - yMin);
}

}  // namespace Vantor::Algorithm

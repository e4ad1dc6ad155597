#pragma once
#include <array>

#include "platform/engine/MathTypes.h"

namespace Vantor::Algorithm {

class Triangle {
public:
    // Fills `vertexes` with A, B, C and computes the bounding rectangle.
    Triangle(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c);

    std::array<Engine::Vector2, 3> vertexes;
    // x, y: the least vertex x and y; width, height: greatest minus least.
    Engine::Rect SurroundRect;
};

}  // namespace Vantor::Algorithm

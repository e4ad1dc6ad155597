#pragma once
// Rectangle helpers. Rectangles are (x, y, width, height) with (x, y) the minimum corner.
#include "platform/engine/MathTypes.h"

class RectExtensions {
public:
    // Under this a segment's extent along an axis counts as zero (2^-23).
    static constexpr float Epsilon = 1.1920929e-7f;

    // Where the segment from p1 to p2 enters the rectangle (slab method). Fails for a segment
    // that misses it, starts inside it, or is shorter than Epsilon on both axes; `point` is
    // zero then.
    static bool RayCast(const Engine::Rect& rect, Engine::Vector2 p1, Engine::Vector2 p2, Engine::Vector2& point);

    // x - e, y - e, width + 2e, height + 2e.
    static Engine::Rect Expand(const Engine::Rect& rect, float e);
    // Position minus (horizontal, vertical), size plus twice that.
    static Engine::Rect Expand(const Engine::Rect& rect, float horizontal, float vertical);
    // Position minus (left, top), size plus (left + right, top + bottom).
    static Engine::Rect Expand(const Engine::Rect& rect, float left, float right, float top, float bottom);
};

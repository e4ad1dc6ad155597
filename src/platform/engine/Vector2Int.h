#pragma once
// Integer 2D vectors and the float-to-integer conversions of the engine. Conversions saturate at
// the integer range, and NaN becomes the least integer (what the processor's conversion gives).
#include <climits>
#include <cmath>
#include <iosfwd>

#include "platform/engine/MathTypes.h"

namespace Engine {

// Truncation toward zero.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return INT_MIN;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}
inline int FloorToInt(double v) { return TruncToInt(std::floor(v)); }

struct Vector2Int {
    int x = 0, y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    static Vector2Int FloorToInt(Vector2 v) { return {Engine::FloorToInt(v.x), Engine::FloorToInt(v.y)}; }
    explicit operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    Vector2Int operator+(Vector2Int o) const { return {x + o.x, y + o.y}; }
    Vector2Int operator-(Vector2Int o) const { return {x - o.x, y - o.y}; }
    bool operator==(const Vector2Int&) const = default;
};

std::ostream& operator<<(std::ostream& os, Vector2Int v);

}  // namespace Engine

/*
 * Keeps a flat pixel buffer between a texture and the drawing code. Refresh loads the buffer and
 * the cached width, the drawing methods change only the buffer, and Apply copies it back and
 * uploads it, so a Refresh before Apply discards what was drawn. Points and lines go through
 * IndexOf, which decides whether a pixel exists, while the flood fill walks flat indices itself
 * and guards the row ends.
 */
#include "battlefield/digging/Texture2DDrawer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/scene/ColorExtension.h"

namespace Vantor {

using Engine::Color32;
using Engine::Vector2;
using Engine::Vector2Int;

namespace {
// Limits pops rather than distinct pixels, so a region with many repeated visits reaches it at a
// smaller area.
constexpr int kFillBudget = 500;
}

Texture2DDrawer::Texture2DDrawer(std::shared_ptr<Engine::Texture2D> texture) : _texture(std::move(texture)) {
    // The member is tested because the parameter has already been moved from, and Refresh
    // dereferences it next.
    if (!_texture) throw std::invalid_argument("Texture2DDrawer: the texture is null");
    Refresh();
}

void Texture2DDrawer::Refresh() {
    const auto& src = _texture->pixels();
    _pixels.assign(src.begin(), src.end());
    _pixelsLength = static_cast<int>(_pixels.size());
    _textureWidth = _texture->width();
}

void Texture2DDrawer::DrawAll(Color32 color) { std::fill(_pixels.begin(), _pixels.end(), color); }

void Texture2DDrawer::Apply() {
    std::vector<Engine::Color> colors(_pixels.begin(), _pixels.end());
    _texture->SetPixels(colors);
    _texture->Apply();
}

long long Texture2DDrawer::IndexOf(long long x, long long y) const {
    // The sum is 64-bit, so extreme int coordinates cannot overflow. At width 100, (-1, 2) gives
    // 199, the last pixel of row 1.
    long long i = x + y * _textureWidth;
    return i >= 0 && i < _pixelsLength ? i : -1;
}

bool Texture2DDrawer::SetColor(int x, int y, Color32 color) {
    long long i = IndexOf(x, y);
    if (i < 0) return false;
    _pixels[static_cast<size_t>(i)] = color;
    return true;
}

bool Texture2DDrawer::SetColor(Vector2 pos, Color32 color) { return SetColor(Vector2Int::FloorToInt(pos), color); }

Color32 Texture2DDrawer::GetColor(int x, int y) const {
    long long i = IndexOf(x, y);
    return i < 0 ? Color32(0, 0, 0, 255) : _pixels[static_cast<size_t>(i)];
}

Color32 Texture2DDrawer::GetColor(Vector2 pos) const { return GetColor(Vector2Int::FloorToInt(pos)); }

void Texture2DDrawer::DrawPoint(Vector2 pos, Engine::Color color) { SetColor(pos, Color32(color)); }

std::vector<Vector2Int> Texture2DDrawer::DrawLine(Vector2Int pointA, Vector2Int pointB, Color32 color) {
    std::vector<Vector2Int> line;
    long long dx = static_cast<long long>(pointB.x) - pointA.x;
    long long dy = static_cast<long long>(pointB.y) - pointA.y;
    auto put = [&](long long x, long long y) {
        // Rounding a float offset on a very long line can overshoot the int range, so the value is
        // clamped before narrowing. Points outside the buffer are still returned, though nothing
        // is painted for them.
        Vector2Int p(static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX)),
                     static_cast<int>(std::clamp<long long>(y, INT_MIN, INT_MAX)));
        SetColor(p, color);
        line.push_back(p);
    };
    // Without this exit the slope below would divide zero by zero.
    if (dx == 0 && dy == 0) {
        put(pointA.x, pointA.y);
        return line;
    }
    // Stepping along the longer axis leaves no gaps; equal lengths step along y. From (0, 0) to
    // (4, 2) the slope is 0.5 and the pixels are (0, 0), (1, 0), (2, 1), (3, 2), (4, 2).
    bool alongX = std::llabs(dx) > std::llabs(dy);
    long long steps = alongX ? std::llabs(dx) : std::llabs(dy);
    long long dir = (alongX ? dx : dy) < 0 ? -1 : 1;
    float slope = static_cast<float>(alongX ? dy : dx) / static_cast<float>(steps);
    line.reserve(static_cast<size_t>(steps) + 1);
    for (long long i = 0; i <= steps; ++i) {
        // Halves round to even (the default rounding mode).
        long long other = static_cast<long long>(std::nearbyint(static_cast<float>(i) * slope));
        if (alongX)
            put(pointA.x + i * dir, pointA.y + other);
        else
            put(pointA.x + other, pointA.y + i * dir);
    }
    return line;
}

std::vector<int> Texture2DDrawer::FillingArea(Vector2Int seedPos, Color32 targetColor,
                                              std::optional<Color32> checkColor) {
    std::vector<int> painted;
    long long seed = IndexOf(seedPos.x, seedPos.y);
    if (seed < 0) return painted;
    Color32 origin = _pixels[static_cast<size_t>(seed)];
    if (checkColor && !Color32Extension::EqualsTo(origin, *checkColor)) return painted;

    const long long w = _textureWidth, n = _pixelsLength;
    std::vector<long long> stack{seed};
    int pops = 0;
    // Pixels are painted when popped, not when pushed, so one can wait on the stack twice: an
    // isolated 2 by 2 block filled from its lower left pixel takes five pops and lists one index
    // twice. If the target equals the seed's colour, painted pixels keep matching, and a region of
    // two or more pixels runs into the budget.
    auto push = [&](long long i) {
        if (i >= 0 && i < n && Color32Extension::EqualsTo(_pixels[static_cast<size_t>(i)], origin)) stack.push_back(i);
    };
    while (!stack.empty() && pops < kFillBudget) {
        long long m = stack.back();
        stack.pop_back();
        ++pops;
        _pixels[static_cast<size_t>(m)] = targetColor;
        painted.push_back(static_cast<int>(m));
        // The modulo tests stop the fill from wrapping into the neighbouring row; push itself
        // rejects indices below the first row or above the last.
        if (m % w != 0) push(m - 1);
        if (m % w != w - 1) push(m + 1);
        push(m + w);
        push(m - w);
    }
    // Emptying the stack on the very last permitted pop also counts as giving up, so a returned
    // list has at most 499 entries.
    if (stack.empty() && pops < kFillBudget) return painted;
    for (int i : painted) _pixels[static_cast<size_t>(i)] = origin;
    return {};
}

void Texture2DDrawer::DrawTriangle(Vector2Int pointA, Vector2Int pointB, Vector2Int pointC, Color32 color) {
    DrawLine(pointA, pointB, color);
    DrawLine(pointA, pointC, color);
    DrawLine(pointB, pointC, color);
    long long sx = static_cast<long long>(pointA.x) + pointB.x + pointC.x;
    long long sy = static_cast<long long>(pointA.y) + pointB.y + pointC.y;
    // The edges must be drawn first, as they bound the fill. Only pixels connected to the centroid
    // and matching its colour are filled, and the outline remains when the fill gives up. Corners
    // (0, 0), (9, 0) and (0, 9) seed it at (3, 3).
    FillingArea(Vector2Int(static_cast<int>(sx / 3), static_cast<int>(sy / 3)), color);
}

}  // namespace Vantor

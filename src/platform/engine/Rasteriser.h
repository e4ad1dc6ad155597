#pragma once
// A small CPU rasteriser of what a camera sees: the sprites (each its box, two triangles,
// textured by its sprite when it has one) and the meshes of the enabled renderers on the
// layers the camera renders, in screen pixels. Pixel (x, y) is covered by a triangle when its
// centre (x + 0.5, y + 0.5) lies inside; a centre on an edge belongs to the triangle on its
// right, or above it on a flat edge, so triangles that share an edge cover each pixel once.
// Main thread only (it reads the scene).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

namespace Engine {

class Camera;

struct RasterTriangle {
    Vector2 p[3];   // screen pixels, bottom-left origin
    Vector2 uv[3];  // texture coordinates (0..1), used with a texture
    Color color = Color::white();
    const Texture* texture = nullptr;  // null: the colour alone
    Rect texRect;                      // the texels uv 0..1 spans
    bool tiled = false;                // uv beyond 0..1 repeats texRect (otherwise clamped)
};

class Rasteriser {
public:
    // The triangles of every enabled renderer on an active object that the camera's culling
    // mask takes, in drawing order (sorting order, then creation). Triangles with a corner
    // behind the camera or outside its clip planes are left out.
    static std::vector<RasterTriangle> Collect(const Camera& camera);

    // Calls span(y, x0, x1) for each row's run of covered pixels x0 <= x < x1, clipped to
    // width x height.
    template <class Span>
    static void ForEachSpan(const RasterTriangle& t, int width, int height, Span&& span);

    // Adds 1 to counts[y * width + x] for every triangle covering the pixel.
    static void Count(const std::vector<RasterTriangle>& triangles, int width, int height, float* counts);
    // Counts the camera's triangles into the first channel of target (every other channel 0):
    // the number of sprites and mesh triangles that cover each pixel.
    static void CountInto(const Camera& camera, Texture& target);
    // Draws the triangles over what the picture holds: each pixel the triangle's colour times
    // its texture's nearest texel, blended over by that alpha.
    static void Paint(const std::vector<RasterTriangle>& triangles, Texture& picture);
    // The camera's view at its pixel size on a background colour.
    static std::shared_ptr<Texture2D> Picture(const Camera& camera, Color background);
    // Fills the whole texture with one colour (the reference for the rasteriser's speed).
    static void Fill(Texture& picture, Color color);
};

template <class Span>
void Rasteriser::ForEachSpan(const RasterTriangle& t, int width, int height, Span&& span) {
    for (const Vector2& q : t.p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
    float minY = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
    float maxY = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
    // Rows whose centre lies in [minY, maxY).
    float firstRow = std::ceil(minY - 0.5f), lastRow = std::ceil(maxY - 0.5f) - 1;
    int y0 = firstRow < 0 ? 0 : firstRow >= static_cast<float>(height) ? height : static_cast<int>(firstRow);
    int y1 = lastRow < 0 ? -1 : lastRow >= static_cast<float>(height) ? height - 1 : static_cast<int>(lastRow);
    for (int y = y0; y <= y1; ++y) {
        float yc = static_cast<float>(y) + 0.5f;
        float xs[2];
        int n = 0;
        for (int e = 0; e < 3 && n < 2; ++e) {
            Vector2 a = t.p[e], b = t.p[(e + 1) % 3];
            // Each edge from its lower end, so triangles sharing it get the very same crossing;
            // half-open in y, so a vertex on the row is counted by one edge only.
            if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
            if (a.y <= yc && yc < b.y) xs[n++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        }
        if (n < 2) continue;
        if (xs[0] > xs[1]) std::swap(xs[0], xs[1]);
        float fx0 = std::ceil(xs[0] - 0.5f), fx1 = std::ceil(xs[1] - 0.5f);
        int x0 = fx0 < 0 ? 0 : fx0 > static_cast<float>(width) ? width : static_cast<int>(fx0);
        int x1 = fx1 < 0 ? 0 : fx1 > static_cast<float>(width) ? width : static_cast<int>(fx1);
        if (x0 < x1) span(y, x0, x1);
    }
}

}  // namespace Engine

/*
 * Draws sprites and meshes on the CPU as flat screen triangles. Collect walks the scene's objects,
 * projects their corners through the camera and returns the triangles in drawing order. That list
 * then goes either to Count, which adds up how many triangles cover each pixel, or to Paint, which
 * blends colours and texels into a texture. Both take their pixels from ForEachSpan, so they agree
 * on coverage. There is no depth buffer: what ends up on top depends on list order alone.
 */
#include "platform/engine/Rasteriser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/engine/Camera.h"
#include "platform/engine/EngineInternal.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Sprite.h"

namespace Engine {
namespace {

// A projected triangle with its sorting order and its running number in collection order.
struct Drawn {
    int order;
    size_t seq;
    RasterTriangle tri;
};

// Returns false, leaving out unset, for a point that has no finite screen position or lies outside
// the near and far planes. Nothing is clipped: callers drop the shape instead.
bool Project(const Camera& camera, const Transform& t, Vector3 local, Vector2& out) {
    Vector3 s = camera.WorldToScreenPoint(t.TransformPoint(local));
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    if (s.z < camera.nearClipPlane() || s.z > camera.farClipPlane()) return false;
    out = {s.x, s.y};
    return true;
}

// Splits the sprite's bounds, flattened to the depth of their centre, into two triangles. Without
// a sprite the triangles carry only the renderer's colour.
void AddSprite(const Camera& camera, const SpriteRenderer& r, int order, size_t& seq, std::vector<Drawn>& out) {
    Bounds b = r.localBounds();
    Vector3 lo = b.min(), hi = b.max();
    auto t = r.transform();
    Vector2 q[4];
    Vector3 corners[4] = {{lo.x, lo.y, b.center.z}, {hi.x, lo.y, b.center.z}, {hi.x, hi.y, b.center.z},
                          {lo.x, hi.y, b.center.z}};
    for (int i = 0; i < 4; ++i)
        if (!Project(camera, *t, corners[i], q[i])) return;
    RasterTriangle tri;
    tri.color = r.color();
    Vector2 uvHi{1, 1};
    if (auto& sprite = r.sprite()) {
        tri.texture = sprite->texture().get();
        tri.texRect = sprite->rect();
        if (r.drawMode() == SpriteDrawMode::Tiled) {
            Rect unit = sprite->localRect();
            tri.tiled = true;
            // Texture coordinates run past 1 by the number of repeats: a size of 3 over a unit
            // width of 1.5 gives 2. A unit side that is not above 0 counts as one repeat, which
            // avoids dividing by zero.
            uvHi = {unit.width > 0 ? r.size().x / unit.width : 1, unit.height > 0 ? r.size().y / unit.height : 1};
        }
    }
    Vector2 uv[4] = {{0, 0}, {uvHi.x, 0}, uvHi, {0, uvHi.y}};
    // The corners run around the rectangle, so both triangles share the diagonal from corner 0 to
    // corner 2.
    for (auto idx : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        for (int k = 0; k < 3; ++k) {
            tri.p[k] = q[idx[static_cast<size_t>(k)]];
            tri.uv[k] = uv[idx[static_cast<size_t>(k)]];
        }
        out.push_back({order, seq++, tri});
    }
}

// Meshes are drawn in one flat colour, taken from the material's "_Color" when it has one. Unlike
// a sprite, a mesh loses only the triangles with a rejected corner.
void AddMesh(const Camera& camera, const MeshRenderer& r, const Mesh& mesh, int order, size_t& seq,
             std::vector<Drawn>& out) {
    auto t = r.transform();
    RasterTriangle tri;
    if (auto& m = r.baseMaterial(); m && m->Has("_Color")) tri.color = m->GetColor("_Color");
    const auto& v = mesh.vertices();
    const auto& idx = mesh.triangles();
    // One or two leftover indices are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        bool ok = true;
        for (size_t k = 0; k < 3 && ok; ++k) ok = Project(camera, *t, v[static_cast<size_t>(idx[i + k])], tri.p[k]);
        if (ok) out.push_back({order, seq++, tri});
    }
}

}  // namespace

std::vector<RasterTriangle> Rasteriser::Collect(const Camera& camera) {
    std::vector<Drawn> drawn;
    size_t seq = 0;
    int mask = camera.cullingMask();
    for (auto& entry : detail::World::Get().objects) {
        auto& go = entry.second;
        // Each layer is one bit of the mask, so layer 3 is drawn when bit value 8 is set.
        if (!go->IsAlive() || !go->activeInScene() || !(mask & (1 << go->layer()))) continue;
        for (auto& r : go->FindComponents<Renderer>()) {
            if (!r->enabled()) continue;
            if (auto* s = dynamic_cast<SpriteRenderer*>(r.get())) {
                AddSprite(camera, *s, s->sortingOrder(), seq, drawn);
            } else if (auto* m = dynamic_cast<MeshRenderer*>(r.get())) {
                auto filter = go->FindComponent<MeshFilter>();
                if (filter && filter->baseMesh()) AddMesh(camera, *m, *filter->baseMesh(), m->sortingOrder(), seq, drawn);
            }
        }
    }
    // Has to be stable, because Paint lays later triangles over earlier ones: A, B, C with orders
    // 1, 0, 1 become B, A, C.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.order < b.order; });
    std::vector<RasterTriangle> out;
    out.reserve(drawn.size());
    for (auto& d : drawn) out.push_back(d.tri);
    return out;
}

// Adds to what counts already holds, so the caller zeroes it first. It needs width * height
// entries, row by row; x1 is exclusive.
void Rasteriser::Count(const std::vector<RasterTriangle>& triangles, int width, int height, float* counts) {
    for (auto& t : triangles)
        ForEachSpan(t, width, height, [&](int y, int x0, int x1) {
            float* row = counts + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = x0; x < x1; ++x) row[x] += 1;
        });
}

void Rasteriser::CountInto(const Camera& camera, Texture& target) {
    int w = target.width(), h = target.height();
    std::vector<float> counts(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    Count(Collect(camera), w, h, counts.data());
    // Overwrites every pixel, with the count in red. The shared index relies on _pixels using the
    // same row-by-row layout as counts.
    auto& px = target._pixels;
    for (size_t i = 0; i < px.size(); ++i) px[i] = Color{counts[i], 0, 0, 0};
}

void Rasteriser::Paint(const std::vector<RasterTriangle>& triangles, Texture& picture) {
    int w = picture.width(), h = picture.height();
    for (auto& t : triangles) {
        // Barycentric weights at a point from the edge functions.
        Vector2 a = t.p[0], b = t.p[1], c = t.p[2];
        // Twice the signed area. Its sign cancels in the divisions below, so either winding works;
        // at zero the texture is skipped, as the weights would divide by zero.
        float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        bool textured = t.texture && area != 0;
        ForEachSpan(t, w, h, [&](int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                Color src = t.color;
                if (textured) {
                    // Sampled at the pixel's centre. For corners (0,0), (4,0), (0,4) the area is
                    // 16, and pixel (0,0) gets wb = wc = 0.125 and wa = 0.75.
                    float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    float wb = ((px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y)) / area;
                    float wc = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
                    float wa = 1 - wb - wc;
                    float u = wa * t.uv[0].x + wb * t.uv[1].x + wc * t.uv[2].x;
                    float v = wa * t.uv[0].y + wb * t.uv[1].y + wc * t.uv[2].y;
                    if (t.tiled) {
                        // Keeps the fraction, so 1.25 samples at 0.25 of the next repeat.
                        u -= std::floor(u);
                        v -= std::floor(v);
                    } else {
                        // Stays just under 1 so the far edge hits the last texel: on a rect 64
                        // wide, 0.99999 gives offset 63, where 1 would give 64.
                        u = std::clamp(u, 0.0f, 0.99999f);
                        v = std::clamp(v, 0.0f, 0.99999f);
                    }
                    int tx = static_cast<int>(t.texRect.x + u * t.texRect.width);
                    int ty = static_cast<int>(t.texRect.y + v * t.texRect.height);
                    Color texel = t.texture->GetPixel(tx, ty);
                    src = {src.r * texel.r, src.g * texel.g, src.b * texel.b, src.a * texel.a};
                }
                Color& dst = picture.At(x, y);
                // Source-over blending: white at alpha 0.5 over opaque black gives mid grey with
                // alpha 0.5 + 1 * 0.5 = 1.
                float k = std::clamp(src.a, 0.0f, 1.0f);
                dst = {src.r * k + dst.r * (1 - k), src.g * k + dst.g * (1 - k), src.b * k + dst.b * (1 - k),
                       k + dst.a * (1 - k)};
            }
        });
    }
}

std::shared_ptr<Texture2D> Rasteriser::Picture(const Camera& camera, Color background) {
    auto picture = std::make_shared<Texture2D>(camera.pixelWidth(), camera.pixelHeight(), TextureFormat::RGBA32, false);
    // Filled before painting, since Paint blends with the pixels already there.
    Fill(*picture, background);
    Paint(Collect(camera), *picture);
    return picture;
}

void Rasteriser::Fill(Texture& picture, Color color) { std::fill(picture._pixels.begin(), picture._pixels.end(), color); }

}  // namespace Engine

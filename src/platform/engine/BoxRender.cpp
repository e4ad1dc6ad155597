/*
 * Paints a camera's view as flat rectangles, lowest sorting order first. It gathers the renderers
 * to draw from the World's objects, projects two opposite corners of each one's bounds through the
 * camera and fills the pixels between them. The camera answers in screen pixels, so the corners
 * are scaled to the target's size first.
 */
#include "platform/engine/BoxRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"

namespace Engine {

void BoxRender::Draw(Camera& camera, RenderTexture* target) {
    if (!target || target->width() < 1 || target->height() < 1) return;
    const int w = target->width(), h = target->height();
    if (camera.clearFlags() == CameraClear::Solid)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) target->SetPixel(x, y, camera.backgroundColor());
    const int mask = camera.cullingMask();
    std::vector<std::shared_ptr<Renderer>> drawn;
    for (auto& [id, go] : detail::World::Get().objects) {
        if (!go->IsAlive() || !go->activeInScene() || !((mask >> go->layer()) & 1)) continue;
        for (auto& r : go->FindComponents<Renderer>())
            if (r->enabled()) drawn.push_back(r);
    }
    // The highest order is painted last and ends on top; the stable sort keeps gathering order
    // among equals.
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a->sortingOrder() < b->sortingOrder(); });
    const float sx = static_cast<float>(w) / static_cast<float>(std::max(Screen::width(), 1));
    const float sy = static_cast<float>(h) / static_cast<float>(std::max(Screen::height(), 1));
    for (const auto& r : drawn) {
        Bounds b = r->bounds();
        Vector3 lo = camera.WorldToScreenPoint(b.center - b.extents);
        Vector3 hi = camera.WorldToScreenPoint(b.center + b.extents);
        // Under perspective a corner at zero depth divides by zero, and casting an infinite or NaN
        // result to int is undefined, so such a box is skipped.
        if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y))) continue;
        auto sprite = std::dynamic_pointer_cast<SpriteRenderer>(r);
        Color c = sprite ? sprite->color() : Color::white();
        // Rounds outward, then clips to the target. With sx 0.5, corners at 101 and 203 become
        // 50.5 and 101.5, so x0 is 50, x1 is 102 and columns 50 to 101 are filled.
        int x0 = std::clamp(static_cast<int>(std::floor(std::min(lo.x, hi.x) * sx)), 0, w);
        int x1 = std::clamp(static_cast<int>(std::ceil(std::max(lo.x, hi.x) * sx)), 0, w);
        int y0 = std::clamp(static_cast<int>(std::floor(std::min(lo.y, hi.y) * sy)), 0, h);
        int y1 = std::clamp(static_cast<int>(std::ceil(std::max(lo.y, hi.y) * sy)), 0, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) target->SetPixel(x, y, c);
    }
}

}  // namespace Engine

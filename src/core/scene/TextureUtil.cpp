#include "core/scene/TextureUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/engine/Graphics.h"

using Engine::Color;
using Engine::RenderTexture;
using Engine::Texture2D;

namespace {
// Truncated toward zero and held within the int range; NaN throws.
std::int64_t Pixel(float v) {
    if (std::isnan(v)) throw std::invalid_argument("a pixel coordinate is NaN");
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<std::int64_t>(std::trunc(std::clamp(static_cast<double>(v), lo, hi)));
}

int Sign(std::int64_t v) { return v < 0 ? -1 : 1; }

// One line walk along its major axis: each step moves the major coordinate by sMajor and, when
// the error term says so, the minor one by sMinor. Pixels off the texture are not set, and the
// steps that cannot reach it are skipped rather than walked.
struct LineWalk {
    Texture2D& texture;
    bool xMajor;
    std::int64_t major, minor;
    std::int64_t majorEnd;
    int sMajor, sMinor;
    std::int64_t dMajor, dMinor;  // twice the extents along each axis
    Color colour;

    int MajorSize() const { return xMajor ? texture.width() : texture.height(); }
    int MinorSize() const { return xMajor ? texture.height() : texture.width(); }
    void Plot() {
        std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x >= 0 && y >= 0 && x < texture.width() && y < texture.height())
            texture.SetPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
    // Whether walking on by `step` can no longer bring the coordinate into 0..size-1.
    static bool Past(std::int64_t v, int step, int size) { return step > 0 ? v >= size : v < 0; }

    void Run() {
        const std::int64_t e0 = dMinor - dMajor / 2;
        std::int64_t e = e0;
        std::int64_t steps = std::max<std::int64_t>(0, std::abs(majorEnd - major) - 1);
        // Before the texture on the major axis: jump to just outside its edge. After k steps the
        // minor coordinate has moved m times, m = floor((e0 + (k - 1) dMinor) / dMajor) + 1
        // (0 while that numerator is negative).
        std::int64_t outside = sMajor > 0 ? -1 - major : major - MajorSize();
        if (std::int64_t k = std::min(steps, outside); k > 0) {
            __int128 num = static_cast<__int128>(e0) + static_cast<__int128>(k - 1) * dMinor;
            __int128 m = num >= 0 ? num / dMajor + 1 : 0;
            major += k * sMajor;
            minor += static_cast<std::int64_t>(m) * sMinor;
            e = static_cast<std::int64_t>(e0 + static_cast<__int128>(k) * dMinor - m * dMajor);
            steps -= k;
        }
        for (; steps > 0 && !Past(major, sMajor, MajorSize()) && !Past(minor, sMinor, MinorSize()); --steps) {
            major += sMajor;
            bool stepped = e >= 0;
            if (stepped) minor += sMinor;
            Plot();
            if (stepped) e -= dMajor;
            e += dMinor;
        }
    }
};
}  // namespace

Texture2D& TextureUtil::DrawLine(Texture2D& texture, Engine::Vector2 a, Engine::Vector2 b, Color colour) {
    const std::int64_t ax = Pixel(a.x), ay = Pixel(a.y), bx = Pixel(b.x), by = Pixel(b.y);
    const std::int64_t dx = bx - ax, dy = by - ay;
    const std::int64_t DX = 2 * std::abs(dx), DY = 2 * std::abs(dy);
    LineWalk walk = DY < DX ? LineWalk{texture, true, ax, ay, bx, Sign(dx), Sign(dy), DX, DY, colour}
                            : LineWalk{texture, false, ay, ax, by, Sign(dy), Sign(dx), DY, DX, colour};
    walk.Plot();  // a itself
    walk.Run();
    return texture;
}

std::shared_ptr<Texture2D> TextureUtil::GetRTPixels(const std::shared_ptr<RenderTexture>& renderTexture) {
    if (!renderTexture) throw std::invalid_argument("GetRTPixels: the render texture is null");
    auto previous = RenderTexture::active();
    auto texture = std::make_shared<Texture2D>(renderTexture->width(), renderTexture->height());
    RenderTexture::SetActive(renderTexture);
    try {
        texture->ReadPixels(Engine::Rect(0, 0, static_cast<float>(renderTexture->width()),
                                         static_cast<float>(renderTexture->height())),
                            0, 0);
        texture->Apply();
    } catch (...) {
        RenderTexture::SetActive(previous);
        throw;
    }
    RenderTexture::SetActive(previous);
    return texture;
}

std::shared_ptr<Texture2D> TextureUtil::CutOrCopyTexture(const Engine::Texture& source, const Engine::Rect& cutScope,
                                                         const Engine::Rect& targetScope) {
    auto whole = [](float v) { return static_cast<int>(Pixel(v)); };
    auto texture = std::make_shared<Texture2D>(whole(targetScope.width), whole(targetScope.height), source.format(), false);
    Engine::Graphics::CopyTexture(source, 0, 0, whole(cutScope.x), whole(cutScope.y), whole(cutScope.width),
                                  whole(cutScope.height), *texture, 0, 0, whole(targetScope.x), whole(targetScope.y));
    return texture;
}

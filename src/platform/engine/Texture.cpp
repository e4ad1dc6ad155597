/*
 * Stores a texture as one Color per pixel and copies blocks from the active render target into 2D
 * textures. The writing methods here pass colours through Stored, so the buffer already holds what
 * the format can keep. The active target is a single process-wide slot without a lock, and it must
 * be set before ReadPixels.
 */
#include "platform/engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {
constexpr int kMaxTextureSize = 16384;

// Allocated once and never freed, so the slot stays valid during static destruction. It shares
// ownership: a render texture lives at least as long as it is active.
std::shared_ptr<RenderTexture>& ActiveTarget() {
    static auto* rt = new std::shared_ptr<RenderTexture>;
    return *rt;
}

bool EightBit(TextureFormat f) { return f != TextureFormat::RFloat && f != TextureFormat::RGBAFloat; }

// lround takes halves away from zero: 0.5 gives 127.5, kept as 128/255, about 0.502. Clamping
// comes first, so 1.7 becomes 1.
float Quantise(float v) { return static_cast<float>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) / 255.0f; }

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }
}  // namespace

int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::R8: return 1;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::RFloat: return 4;
        case TextureFormat::RGBAFloat: return 16;
    }
    throw std::invalid_argument("unknown texture format " + std::to_string(static_cast<int>(format)));
}

Texture::Texture(int width, int height, TextureFormat format) : _width(width), _height(height), _format(format) {
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
        throw std::invalid_argument("texture size " + SizeText(width, height) + " is outside 1 to " +
                                    std::to_string(kMaxTextureSize));
    BytesPerPixel(format);  // checks the format
    _pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Stored(Color::clear()));
}

// Float formats also keep values below 0 and above 1.
Color Texture::Stored(Color c) const {
    if (!EightBit(_format)) return c;
    return {Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)};
}

Color Texture::GetPixel(int x, int y) const {
    CheckAlive();
    // Sizes are at least 1, so the upper bounds are never negative. With width 4, x = -3 reads
    // column 0 and x = 9 reads column 3.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<size_t>(y) * _width + x];
}

void Texture::SetPixel(int x, int y, Color c) {
    CheckAlive();
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    At(x, y) = Stored(c);
}

RenderTexture::RenderTexture(int width, int height, int depth, TextureFormat format)
    : Texture(width, height, format), _depth(depth) {}

std::shared_ptr<RenderTexture> RenderTexture::active() { return ActiveTarget(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> rt) { ActiveTarget() = std::move(rt); }
void RenderTexture::ResetForTests() { ActiveTarget().reset(); }

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height, format), _mipmapCount(1) {
    // Halves the longer side, rounding down: 5 x 3 goes 5, 2, 1, which makes 3 levels.
    if (mipChain)
        for (int s = std::max(width, height); s > 1; s /= 2) ++_mipmapCount;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    CheckAlive();
    // Checked before the first write, so a wrong count leaves the texture unchanged.
    if (colors.size() != pixels().size())
        throw std::invalid_argument("SetPixels: " + std::to_string(colors.size()) + " colours for a " +
                                    SizeText(width(), height()) + " texture");
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) At(x, y) = Stored(colors[static_cast<size_t>(y) * width() + x]);
}

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    CheckAlive();
    auto rt = RenderTexture::active();
    if (!rt) throw std::logic_error("ReadPixels: no render texture is active");
    // The rectangle truncated to whole pixels; checked as floats first, so no cast overflows.
    auto inside = [](float v, int limit) { return std::isfinite(v) && v >= 0 && v <= static_cast<float>(limit); };
    if (!inside(source.x, rt->width()) || !inside(source.y, rt->height()) || !inside(source.width, rt->width()) ||
        !inside(source.height, rt->height()))
        throw std::out_of_range("ReadPixels: the rectangle is outside the " + SizeText(rt->width(), rt->height()) +
                                " render texture");
    auto sx = static_cast<long long>(source.x), sy = static_cast<long long>(source.y);
    auto sw = static_cast<long long>(source.width), sh = static_cast<long long>(source.height);
    // On a target 4 wide, x = 3 and width = 2 pass singly but add up to 5 and throw; x = 2.6 and
    // width = 1.6 truncate to 2 and 1 and pass.
    if (sx + sw > rt->width() || sy + sh > rt->height())
        throw std::out_of_range("ReadPixels: the rectangle is outside the " + SizeText(rt->width(), rt->height()) +
                                " render texture");
    // sw and sh are long long, so a destX near the int maximum cannot overflow the sum.
    if (destX < 0 || destY < 0 || destX + sw > width() || destY + sh > height())
        throw std::out_of_range("ReadPixels: the pixels do not fit the " + SizeText(width(), height()) +
                                " texture at (" + std::to_string(destX) + ", " + std::to_string(destY) + ")");
    // An extent that truncated to 0 copies nothing. Stored applies this texture's format, so float
    // pixels are clamped and rounded when it is an 8-bit one.
    for (long long y = 0; y < sh; ++y)
        for (long long x = 0; x < sw; ++x)
            At(destX + static_cast<int>(x), destY + static_cast<int>(y)) =
                Stored(rt->GetPixel(static_cast<int>(sx + x), static_cast<int>(sy + y)));
}

}  // namespace Engine

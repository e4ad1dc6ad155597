/*
 * Copies a pixel rectangle between two textures, or within one, on their CPU buffers. All checks
 * come before the first write, so a refused call leaves the destination as it was.
 */
#include "platform/engine/Graphics.h"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {
std::string RegionText(long long x, long long y, long long w, long long h) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           ")";
}

// The sums are made in long long, so x = 2147483647 with w = 1 gives 2147483648 and fails instead
// of wrapping. An empty region passes even at the far edge, where x equals the width.
bool Inside(long long x, long long y, long long w, long long h, const Texture& t) {
    return x >= 0 && y >= 0 && x + w <= t.width() && y + h <= t.height();
}
}  // namespace

void Graphics::CopyTexture(const Texture& src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth,
                           int srcHeight, Texture& dst, int dstElement, int dstMip, int dstX, int dstY) {
    if (!src.IsAlive() || !dst.IsAlive())
        throw DestroyedObjectError("CopyTexture: a texture has been destroyed");
    if (srcElement != 0 || dstElement != 0) throw std::invalid_argument("CopyTexture: only element 0 exists");
    if (srcMip != 0 || dstMip != 0) throw std::invalid_argument("CopyTexture: only mip level 0 holds pixels");
    if (BytesPerPixel(src.format()) != BytesPerPixel(dst.format()))
        throw std::invalid_argument("CopyTexture: the two formats are not compatible");
    // This must come before Inside, which would accept a negative size because x + w only gets
    // smaller.
    if (srcWidth < 0 || srcHeight < 0)
        throw std::invalid_argument("CopyTexture: negative region size " + RegionText(srcX, srcY, srcWidth, srcHeight));
    if (!Inside(srcX, srcY, srcWidth, srcHeight, src))
        throw std::out_of_range("CopyTexture: the region " + RegionText(srcX, srcY, srcWidth, srcHeight) +
                                " is outside the source texture (" + std::to_string(src.width()) + " x " +
                                std::to_string(src.height()) + ")");
    if (!Inside(dstX, dstY, srcWidth, srcHeight, dst))
        throw std::out_of_range("CopyTexture: the region " + RegionText(dstX, dstY, srcWidth, srcHeight) +
                                " is outside the destination texture (" + std::to_string(dst.width()) + " x " +
                                std::to_string(dst.height()) + ")");
    if (&src == &dst) {
        // Overlapping copies read the region as it was.
        auto copy = src._pixels;
        // Rows lie one after another: with a width of 8, the pixel at (3, 3) is at index 3 * 8 + 3
        // = 27. The cast makes the product a size_t, so large textures do not overflow int.
        for (int y = 0; y < srcHeight; ++y)
            for (int x = 0; x < srcWidth; ++x)
                dst.At(dstX + x, dstY + y) = dst.Stored(copy[static_cast<size_t>(srcY + y) * src._width + srcX + x]);
        return;
    }
    // Two different textures are read directly, with no copy of the source buffer. A zero width or
    // height copies nothing.
    for (int y = 0; y < srcHeight; ++y)
        for (int x = 0; x < srcWidth; ++x)
            dst.At(dstX + x, dstY + y) = dst.Stored(src._pixels[static_cast<size_t>(srcY + y) * src._width + srcX + x]);
}

}  // namespace Engine

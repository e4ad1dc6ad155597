#pragma once
// Textures as CPU pixel buffers. Pixels are addressed from the bottom-left corner, row by row.
// Every format keeps four channels; the 8-bit formats keep each at 8 bits, so a pixel reads
// back rounded to the nearest 1/255. Only mip level 0 holds pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace Engine {

enum class TextureFormat {
    Alpha8 = 1,
    R8 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RFloat = 6,
    RGBAFloat = 7,
};

// Bytes per pixel of the format on the GPU (what region copies compare).
int BytesPerPixel(TextureFormat format);

class Texture : public Object {
public:
    int width() const { return _width; }
    int height() const { return _height; }
    TextureFormat format() const { return _format; }

    // Coordinates outside the texture read the nearest edge pixel.
    Color GetPixel(int x, int y) const;
    // Coordinates outside the texture are ignored.
    void SetPixel(int x, int y, Color c);
    // Every pixel, bottom row first.
    const std::vector<Color>& pixels() const { return _pixels; }

protected:
    // Sizes from 1 to 16384 (otherwise invalid_argument).
    Texture(int width, int height, TextureFormat format);
    Color Stored(Color c) const;  // as the format keeps it
    Color& At(int x, int y) { return _pixels[static_cast<size_t>(y) * _width + x]; }

private:
    friend class Graphics;
    friend class Rasteriser;
    int _width;
    int _height;
    TextureFormat _format;
    std::vector<Color> _pixels;
};

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depth, TextureFormat format = TextureFormat::ARGB32);
    int depth() const { return _depth; }

    // The render target that reads (Texture2D::ReadPixels) come from; null: the screen.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> rt);
    static void ResetForTests();

private:
    int _depth;
};

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    // 1 without a mip chain, else one level per halving down to 1 x 1.
    int mipmapCount() const { return _mipmapCount; }

    // Sizes must match the texture (otherwise invalid_argument).
    void SetPixels(const std::vector<Color>& colors);
    std::vector<Color> GetPixels() const { return pixels(); }

    // Copies the source rectangle of the active render texture to (destX, destY) here. No
    // active render texture, or a rectangle outside it or outside this texture, throws.
    void ReadPixels(Rect source, int destX, int destY);

    // Uploads the pixels (counted: nothing is uploaded).
    void Apply() { ++_applyCount; }
    int applyCount() const { return _applyCount; }

private:
    int _mipmapCount;
    int _applyCount = 0;
};

}  // namespace Engine

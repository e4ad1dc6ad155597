#pragma once
// GPU-side operations on textures, done on the CPU buffers.
#include "platform/engine/Texture.h"

namespace Engine {

class Graphics {
public:
    // Copies the srcWidth x srcHeight region at (srcX, srcY) of the source's mip level srcMip to
    // (dstX, dstY) of the destination's level dstMip. Element (array slice) and mip level must
    // be 0, both formats the same size per pixel, and the region inside both textures;
    // otherwise it throws (invalid_argument, out_of_range) and nothing is copied.
    static void CopyTexture(const Texture& src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth,
                            int srcHeight, Texture& dst, int dstElement, int dstMip, int dstX, int dstY);
};

}  // namespace Engine

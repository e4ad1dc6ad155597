#pragma once
// Drawing into, reading back and cutting textures. The caller applies what it draws.
#include <memory>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

class TextureUtil {
public:
    // Sets the pixels of the line from a to b (each truncated toward zero) in `colour`: a, then
    // each step along the major axis up to the pixel next to b; b itself only when it is a.
    // Pixels off the texture are skipped. Returns the texture.
    static Engine::Texture2D& DrawLine(Engine::Texture2D& texture, Engine::Vector2 a, Engine::Vector2 b,
                                       Engine::Color colour);
    // A new texture of the render texture's size holding its pixels, applied; the active render
    // texture is the same afterwards.
    static std::shared_ptr<Engine::Texture2D> GetRTPixels(const std::shared_ptr<Engine::RenderTexture>& renderTexture);
    // A new texture of targetScope's size, in source's format and without mipmaps, into which
    // the region cutScope of source is copied at targetScope's position. Rectangles are
    // truncated to whole pixels; a region outside either texture throws.
    static std::shared_ptr<Engine::Texture2D> CutOrCopyTexture(const Engine::Texture& source,
                                                               const Engine::Rect& cutScope,
                                                               const Engine::Rect& targetScope);
};

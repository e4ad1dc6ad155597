#pragma once
// A sprite: a rectangle of a texture placed in world units. Its pivot is in pixels from the
// rectangle's bottom-left corner; pixelsPerUnit texture pixels make one world unit.
#include <memory>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

namespace Engine {

class Sprite final : public Object {
public:
    // pivot in fractions of the rectangle (0, 0: bottom-left); the rectangle must lie inside the
    // texture and pixelsPerUnit be above 0 (otherwise invalid_argument).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100);

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    Rect rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }  // in pixels
    float pixelsPerUnit() const { return _ppu; }
    // The sprite's box in its object's space (world units, z 0).
    Rect localRect() const;

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivotPixels, float ppu);

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _ppu;
};

}  // namespace Engine

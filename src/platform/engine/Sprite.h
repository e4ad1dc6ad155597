#pragma once
// A sprite: a rectangle of a texture placed in world units around its pivot; pixelsPerUnit
// texture pixels make one world unit.
#include <memory>
#include <string>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

namespace Engine {

// Sprites of an atlas are named as in it; one of an atlas without a page has no texture.
class Sprite final : public Object {
public:
    // pivot in fractions of the rectangle (0, 0: bottom-left); the rectangle must lie inside the
    // texture and pixelsPerUnit be above 0 (otherwise invalid_argument).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100, std::string name = "sprite");
    // Unchecked (the atlas reader checks its own sprites); texture may be null.
    Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // In pixels of the texture, from its bottom-left corner.
    Rect rect() const { return _rect; }
    // The rectangle in the texture's UV units (0 to 1); (0, 0, 1, 1) without a texture.
    Rect uvRect() const;
    // Within the rectangle: (0, 0) its bottom-left corner, (1, 1) its top-right one.
    Vector2 pivot() const { return _pivot; }
    // The pivot in pixels from the rectangle's bottom-left corner.
    Vector2 pivotPixels() const { return {_pivot.x * _rect.width, _pivot.y * _rect.height}; }
    float pixelsPerUnit() const { return _ppu; }
    // The sprite's box in its object's space (world units, z 0).
    Rect localRect() const;

private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _ppu;
};

}  // namespace Engine

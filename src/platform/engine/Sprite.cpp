/*
 * Builds sprites as checked rectangles of a texture and keeps a sprite renderer's local bounds in
 * step with what it shows. Each renderer setter stores its value and then recomputes the bounds
 * from the draw mode, size and sprite.
 */
#include "platform/engine/Sprite.h"

#include "platform/engine/Renderer.h"

#include <cmath>
#include <stdexcept>

namespace Engine {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Object(std::move(name)), _texture(std::move(texture)), _rect(rect), _pivot(pivot), _ppu(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    // Written as a negated comparison so that NaN fails too; infinity needs the second test.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        throw std::invalid_argument("pixels per unit must be above 0");
    // Touching the edge is allowed: in a texture 64 wide, x 32 with width 32 fits and width 33
    // throws.
    if (!(rect.width > 0 && rect.height > 0) || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > static_cast<float>(texture->width()) ||
        rect.y + rect.height > static_cast<float>(texture->height()))
        throw std::invalid_argument("the sprite's rectangle must lie inside its texture");
    return std::make_shared<Sprite>(std::move(name), std::move(texture), rect, pivot, pixelsPerUnit);
}

Rect Sprite::uvRect() const {
    if (!_texture) return {0, 0, 1, 1};
    const float w = static_cast<float>(_texture->width()), h = static_cast<float>(_texture->height());
    // Pixels become fractions of the texture: x 32 of 64 gives 0.5.
    return {_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h};
}

// Places the pivot at the origin, in units. A 100 x 50 rectangle with its pivot at pixel 50, 25
// and 100 pixels per unit gives -0.5, -0.25, 1, 0.5.
Rect Sprite::localRect() const {
    const Vector2 p = pivotPixels();
    return {-p.x / _ppu, -p.y / _ppu, _rect.width / _ppu, _rect.height / _ppu};
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    CheckAlive();
    _sprite = std::move(sprite);
    UpdateBounds();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode) {
    CheckAlive();
    _drawMode = mode;
    UpdateBounds();
}

void SpriteRenderer::SetSize(Vector2 size) {
    CheckAlive();
    if (!(size.x >= 0 && size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y))
        throw std::invalid_argument("a sprite renderer's size must be finite and not negative");
    _size = size;
    UpdateBounds();
}

void SpriteRenderer::UpdateBounds() {
    Bounds b;
    // Tiled mode takes its bounds from the set size, even without a sprite; other modes use the
    // sprite's own rectangle.
    if (_drawMode == SpriteDrawMode::Tiled) {
        b.SetSize({_size.x, _size.y, 0});
    } else if (_sprite) {
        Rect r = _sprite->localRect();
        b.SetMinMax({r.xMin(), r.yMin(), 0}, {r.xMax(), r.yMax(), 0});
    } else {
        return;
    }
    SetLocalBounds(b);
}

}  // namespace Engine

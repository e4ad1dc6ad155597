#pragma once
// The atlases that hold sprites (Sprite.h): an atlas is one texture page with its named sprites.
//
// In a bundle an atlas is an entry of kind "SpriteAtlas". Its data is either a plain tag (an
// atlas without sprites; empty data: the file name without extension), or lines:
//   spriteatlas 1
//   tag TAG                                  (optional; default the file name without extension)
//   sprite NAME X Y W H [PIVOTX PIVOTY [PIXELSPERUNIT]]   (pixels from the bottom-left corner;
//                                            pivot 0.5 0.5 and 100 pixels per unit by default)
//   png N                                    (optional, last: N bytes of a PNG image follow)
// Blank lines and lines starting with "#" are skipped. At most 4096 sprites with unique
// names of at most 256 bytes; each rectangle lies inside the page (inside 16384 x 16384
// without one); a page is at most 4096 pixels on a side.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace Engine {

class SpriteAtlas : public Object {
public:
    static constexpr std::size_t kMaxSprites = 4096;
    static constexpr std::size_t kMaxSpriteName = 256;
    static constexpr std::uint32_t kMaxPageSide = 4096;

    // An atlas without sprites.
    explicit SpriteAtlas(std::string tag) : Object(tag), _tag(std::move(tag)) {}
    SpriteAtlas(std::string name, std::string tag, std::shared_ptr<Texture2D> texture,
                std::vector<std::shared_ptr<Sprite>> sprites)
        : Object(std::move(name)), _tag(std::move(tag)), _texture(std::move(texture)), _sprites(std::move(sprites)) {}

    // What requests ask for; kept apart from the name, which loaders may change.
    const std::string& tag() const { return _tag; }
    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    // In the order of the data.
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return _sprites; }
    int spriteCount() const { return static_cast<int>(_sprites.size()); }
    // None when it holds no sprite of that name.
    std::shared_ptr<Sprite> FindSprite(const std::string& name) const;

    // The atlas of a bundle entry (entry name, data in the form above); invalid_argument for
    // data that is no such atlas.
    static std::shared_ptr<SpriteAtlas> Parse(const std::string& entryName, const std::string& data);

private:
    std::string _tag;
    std::shared_ptr<Texture2D> _texture;
    std::vector<std::shared_ptr<Sprite>> _sprites;
};

}  // namespace Engine

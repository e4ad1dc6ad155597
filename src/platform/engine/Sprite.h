#pragma once
// A sprite: a texture and the part of it the sprite shows (in UV units, 0 to 1), with the
// sprite's own geometry (vertices in its space, their texture coordinates and triangles).
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

namespace Engine {

class Sprite final : public Object {
public:
    explicit Sprite(std::string name = "sprite") : Object(std::move(name)) {}
    std::shared_ptr<Texture2D> texture;
    // (uMin, vMin, uMax, vMax) of the sprite's inner rectangle.
    Vector4 innerUV{0, 0, 1, 1};
    std::vector<Vector2> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

}  // namespace Engine

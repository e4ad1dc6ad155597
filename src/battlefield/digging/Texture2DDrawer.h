#pragma once
// An 8-bit copy of a texture's pixels to draw into; Apply writes it back. Pixel (x, y) is
// element x + y * width, and only that flat index is checked, so an x outside the row reaches a
// neighbouring row.
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2Int.h"

namespace Vantor {

class Texture2DDrawer {
public:
    explicit Texture2DDrawer(std::shared_ptr<Engine::Texture2D> texture);

    std::vector<Engine::Color32>& Pixels() { return _pixels; }
    const std::shared_ptr<Engine::Texture2D>& texture() const { return _texture; }

    // Copies the texture's pixels again.
    void Refresh();
    void DrawAll(Engine::Color32 color);
    // Writes the array into the texture and uploads it.
    void Apply();

    // False (nothing set) when the flat index is outside the array.
    bool SetColor(int x, int y, Engine::Color32 color);
    bool SetColor(Engine::Vector2 pos, Engine::Color32 color);  // floored
    bool SetColor(Engine::Vector2Int pos, Engine::Color32 color) { return SetColor(pos.x, pos.y, color); }
    // Opaque black when the flat index is outside the array.
    Engine::Color32 GetColor(int x, int y) const;
    Engine::Color32 GetColor(Engine::Vector2 pos) const;  // floored
    Engine::Color32 GetColor(Engine::Vector2Int pos) const { return GetColor(pos.x, pos.y); }

    void DrawPoint(Engine::Vector2 pos, Engine::Color color);
    // Digital differential line from A to B, ends included; the pixels in order from A.
    std::vector<Engine::Vector2Int> DrawLine(Engine::Vector2Int pointA, Engine::Vector2Int pointB,
                                             Engine::Color32 color);
    // Flood fill of the seed's colour with the target colour, at most 500 pops: the painted
    // indices (repeats included), or an empty list with the buffer restored when the region
    // needs more. A seed outside, or not of the check colour when one is given, fills nothing.
    std::vector<int> FillingArea(Engine::Vector2Int seedPos, Engine::Color32 targetColor,
                                 std::optional<Engine::Color32> checkColor = std::nullopt);
    // The three edges, then a fill from the integer centroid.
    void DrawTriangle(Engine::Vector2Int pointA, Engine::Vector2Int pointB, Engine::Vector2Int pointC,
                      Engine::Color32 color);

private:
    // The flat index, or -1 outside the array.
    long long IndexOf(long long x, long long y) const;

    std::shared_ptr<Engine::Texture2D> _texture;
    std::vector<Engine::Color32> _pixels;
    int _pixelsLength = 0;
    int _textureWidth = 0;
};

}  // namespace Vantor

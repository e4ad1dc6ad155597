#pragma once
// Digs circular holes of a fixed radius into a texture and rounds the sharp edges a new hole
// leaves: the cusp where it cuts an earlier hole and the lips where its rim meets the ground on
// either side, with fillet circles tangent to both shapes. Main thread only.
//
// Pixels are addressed (x, y) from the bottom-left corner. A pixel is empty when its alpha is
// below 0.5 or its colour is the hole colour; every other pixel is ground. Reads at float
// positions truncate toward zero; reads outside the texture see its nearest edge pixel and writes
// outside it are dropped (the texture's rule).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battlefield/geometry/Circle.h"
#include "battlefield/geometry/Line.h"
#include "battlefield/geometry/Triangle.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2Int.h"

namespace Vantor {

class DigTextureOperator {
public:
    using Circle = Algorithm::Circle;
    using Line = Algorithm::Line;
    using Triangle = Algorithm::Triangle;

    // The texture is not touched; the caller keeps owning it.
    DigTextureOperator(std::shared_ptr<Engine::Texture2D> texture, Engine::Color holeColor);

    int32_t holeRadius = 100;
    float holeHoleSmoothRadiusPercent = 0.5f;
    float holeLineSmoothRadiusPercent = 0.5f;
    // No hole-hole fillets; lip fillet circles are painted whole.
    bool isDebug = false;

    // Digs one hole centred on the pixel, rounds its edges, uploads the texture once and
    // remembers the hole.
    void Dig(int32_t pixelX, int32_t pixelY);
    // Forgets every hole; the texture is not touched.
    void Reset() { _holes.clear(); }

    const std::vector<Circle>& holes() const { return _holes; }
    const std::shared_ptr<Engine::Texture2D>& texture() const { return _texture; }
    Engine::Color holeColor() const { return _holeColor; }
    int texWidth() const { return _texWidth; }
    int texHeight() const { return _texHeight; }

    bool IsEmpty(Engine::Color color) const;
    bool IsEmpty(const Engine::Texture2D& tex, int x, int y) const;
    bool IsEmpty(const Engine::Texture2D& tex, float x, float y) const;

    // Strictly inside.
    static bool PointInCircle(float x, float y, const Circle& cir);
    // Barycentric, u along A->C and v along A->B; edges and corners inside, NaN outside.
    static bool PointinTriangle(Engine::Vector3 A, Engine::Vector3 B, Engine::Vector3 C, Engine::Vector3 P);
    static bool PointinTriangle(Engine::Vector3 testPoint, const Triangle& triangle);

    // The triangle bounding the fillet between two holes: none when the holes do not cross.
    std::optional<Triangle> FindAssistTriangle(const Circle& smoothCircle, const Circle& hole,
                                               const Circle& formerHole) const;
    // The triangle bounding the fillet between a hole and a ground line.
    Triangle FindAssistTriangle(const Circle& smoothCircle, const Circle& hole, const Line& line) const;
    // Paints the triangle's pixels outside the fillet circle; with fixUpside, then clears the
    // ground standing above each painted column up to the first empty pixel (at most 102).
    Engine::Texture2D& DrawSmooth(Engine::Texture2D& tex, const Circle& smoothCircle,
                                  const Triangle& assistTriangle, Engine::Color color, bool fixUpside) const;

    // The ground lines on both sides of the hole, each with the point on the rim it starts from.
    void FindGroundLineBefore(const Engine::Texture2D& tex, const Circle& hole, float smoothRadius,
                              std::optional<Line>& rightLine, std::optional<Engine::Vector2>& rightLineStart,
                              std::optional<Line>& leftLine, std::optional<Engine::Vector2>& leftLineStart) const;
    // Up the hole's right (direction > 0) or left half from its bottom: the first rim pixel of
    // the first run of six empty rim pixels.
    std::optional<Engine::Vector2Int> FindGroundStartPoint(const Engine::Texture2D& tex, const Circle& hole,
                                                           int direction) const;
    // The line from the point to the median of the ground points found in ten columns beside it.
    std::optional<Line> FindGroundLineFromPoint(const Engine::Texture2D& tex, Engine::Vector2 sourcePoint,
                                                int direction, float smoothRadius) const;
    // In the point's column: up to six empty pixels, then down to six ground pixels.
    std::optional<Engine::Vector2> FindGroundPoint(const Engine::Texture2D& tex, Engine::Vector2 checkPoint) const;

    // Pixel-by-pixel painting without upload.
    static void DrawCircle(Engine::Texture2D& tex, const Circle& c, Engine::Color color);
    static void DrawTriangle(Engine::Texture2D& tex, Engine::Vector3 A, Engine::Vector3 B, Engine::Vector3 C,
                             Engine::Color color);
    // The 11 x 11 square around the floored position.
    static void DrawPoint(Engine::Texture2D& tex, Engine::Vector2 pos, Engine::Color color);

    // Not used by Dig.
    Line FindHorizontalLineFromPoint(const Engine::Texture2D& tex, Engine::Vector2 sourcePoint, int direction) const;
    bool CheckOnGround(const Engine::Texture2D& tex, Engine::Vector2 startPos, int xStep) const;
    void FindGroundLineAfter(Engine::Texture2D& tex, const Circle& hole) const;

private:
    std::vector<Circle> _holes;
    std::shared_ptr<Engine::Texture2D> _texture;
    int _texWidth;
    int _texHeight;
    Engine::Color _holeColor;
    // The hole colour as the texture stores it (8-bit formats round each channel).
    Engine::Color _storedHoleColor;
};

}  // namespace Vantor

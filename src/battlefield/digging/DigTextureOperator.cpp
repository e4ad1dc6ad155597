/*
 * Digs round holes into a texture and rounds off the sharp edges they leave. Dig compares the new
 * circle with the holes it remembers and paints smoothing patches where they meet, then reads the
 * texture to find the ground line on either side and rounds the two lips, and last paints the hole
 * itself. The searches tell ground from air through IsEmpty, so the order matters: once the hole
 * is painted, its rim no longer shows where the ground was. They take y as growing upwards, with
 * air above the ground.
 */
#include "battlefield/digging/DigTextureOperator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "battlefield/geometry/CircleCircleIntersection.h"
#include "battlefield/geometry/CircleLineTangency.h"
#include "battlefield/geometry/FloatTolerance.h"
#include "core/scene/MathUtil.h"
#include "platform/engine/PlatformLog.h"

namespace Vantor {

using Engine::Color;
using Engine::Texture2D;
using Engine::TruncToInt;
using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Vector3;

namespace {

// The engine's min/max: the second argument when the comparison fails (NaN).
float EMin(float a, float b) { return a < b ? a : b; }
float EMax(float a, float b) { return a > b ? a : b; }

// The engine's sign: 1 for zero.
int Sign(int v) { return v < 0 ? -1 : 1; }

// The rim searches add in 64 bits and clamp here, so a centre near INT_MAX sticks to the limit
// instead of overflowing.
int Saturate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

template <class T>
std::string Text(const T& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// The colour as a texture of the format keeps it.
Color StoredIn(Engine::TextureFormat format, Color c) {
    // Float formats keep the colour as given; the others are taken as 8 bits a channel, where 0.3
    // lies between 76/255 and 77/255 and cannot be kept exactly.
    if (format == Engine::TextureFormat::RFloat || format == Engine::TextureFormat::RGBAFloat) return c;
    return Color(Engine::Color32(c));
}

}  // namespace

DigTextureOperator::DigTextureOperator(std::shared_ptr<Texture2D> texture, Color holeColor)
    : _texture(std::move(texture)), _holeColor(holeColor) {
    if (!_texture) throw std::invalid_argument("DigTextureOperator: the texture is null");
    _texWidth = _texture->width();
    _texHeight = _texture->height();
    // IsEmpty compares with this as well, so that hole pixels are still recognised after the
    // texture has rounded them.
    _storedHoleColor = StoredIn(_texture->format(), holeColor);
}

bool DigTextureOperator::IsEmpty(Color color) const {
    // Opaque ground that happens to have the hole colour counts as empty too.
    return color.a < 0.5f || color == _holeColor || color == _storedHoleColor;
}

bool DigTextureOperator::IsEmpty(const Texture2D& tex, int x, int y) const { return IsEmpty(tex.GetPixel(x, y)); }

bool DigTextureOperator::IsEmpty(const Texture2D& tex, float x, float y) const {
    // Truncation goes toward zero, so -0.5 reads column 0, not -1.
    return IsEmpty(tex, TruncToInt(x), TruncToInt(y));
}

bool DigTextureOperator::PointInCircle(float x, float y, const Circle& cir) {
    float dx = x - cir.center.x, dy = y - cir.center.y;
    // A point exactly on the rim is outside here, so DrawSmooth may paint it, while DrawCircle
    // includes its rim.
    return dx * dx + dy * dy < cir.radius * cir.radius;
}

// Solves P - A = u * (C - A) + v * (B - A) and wants u and v of at least 0 with a sum of at most
// 1. For A (0,0), B (4,0), C (0,4) and P (1,1), both are 0.25, so P is inside; edges count as
// inside. A zero denominator makes u and v infinite or NaN, which the tests turn into false.
bool DigTextureOperator::PointinTriangle(Vector3 A, Vector3 B, Vector3 C, Vector3 P) {
    Vector3 v0 = C - A, v1 = B - A, v2 = P - A;
    float d00 = Vector3::Dot(v0, v0);
    float d01 = Vector3::Dot(v0, v1);
    float d02 = Vector3::Dot(v0, v2);
    float d11 = Vector3::Dot(v1, v1);
    float d12 = Vector3::Dot(v1, v2);
    float k = 1 / (d00 * d11 - d01 * d01);
    float u = (d11 * d02 - d01 * d12) * k;
    float v = (d00 * d12 - d01 * d02) * k;
    if (u < 0 || u > 1) return false;
    if (v < 0 || v > 1) return false;
    return u + v <= 1;  // false for NaN
}

bool DigTextureOperator::PointinTriangle(Vector3 testPoint, const Triangle& triangle) {
    return PointinTriangle(triangle.vertexes[0], triangle.vertexes[1], triangle.vertexes[2], testPoint);
}

// Spans the corner between two holes and their fillet circle. Two rims can cross at two places,
// each with its own fillet, so the crossing nearest the first corner is taken. Without a crossing
// there is no triangle.
std::optional<DigTextureOperator::Triangle> DigTextureOperator::FindAssistTriangle(const Circle& smoothCircle,
                                                                                   const Circle& hole,
                                                                                   const Circle& formerHole) const {
    std::vector<Vector2> crossings;
    if (Algorithm::CircleCircleIntersection::Intersect(hole, formerHole, crossings) == 0) return std::nullopt;
    Vector2 a = Circle::LerpCenterByRadius(hole, smoothCircle);
    Vector2 b = Circle::LerpCenterByRadius(formerHole, smoothCircle);
    Vector2 c = MathUtil::GetNearestPoint(crossings, a);
    return Triangle(a, b, c);
}

DigTextureOperator::Triangle DigTextureOperator::FindAssistTriangle(const Circle& smoothCircle, const Circle& hole,
                                                                    const Line& line) const {
    Vector2 a = Circle::LerpCenterByRadius(hole, smoothCircle);
    Vector2 b = line.CalProjectedPoint(smoothCircle.center);
    std::vector<Vector2> crossings;
    // When the rim does not meet the line, the hole centre's projection is used instead, so this
    // overload always returns a triangle.
    Vector2 c = Algorithm::CircleLineTangency::CalculateIntersection(hole, line, crossings) != 0
                    ? MathUtil::GetNearestPoint(crossings, smoothCircle.center)
                    : line.CalProjectedPoint(hole.center);
    return Triangle(a, b, c);
}

// Paints the part of the assist triangle that lies outside the fillet circle; the ground left
// inside the circle forms the rounded corner.
Texture2D& DigTextureOperator::DrawSmooth(Texture2D& tex, const Circle& smoothCircle, const Triangle& assistTriangle,
                                          Color color, bool fixUpside) const {
    const auto& v = assistTriangle.vertexes;
    Engine::PlatformLog::Info("taiangle----- " + Text(v[0]) + " / " + Text(v[1]) + " / " + Text(v[2]));
    // A triangle with a vertex that is not a number or infinite holds no pixel.
    if (!Finite(v[0]) || !Finite(v[1]) || !Finite(v[2])) return tex;

    const Engine::Rect& box = assistTriangle.SurroundRect;
    int w = tex.width(), h = tex.height();
    // Bounds clamped before the integer conversion; the scan is the same.
    int x0 = TruncToInt(std::min(EMax(box.x, 0), static_cast<float>(w) + 1));
    // Measured from the clamped, truncated x0: a box from -3 with width 10 is scanned from 0 to
    // 10, and the triangle test rejects the surplus columns. A box well to the right of the
    // texture gives x0 = w + 1 and x1 = w, so nothing is scanned.
    int x1 = TruncToInt(EMin(static_cast<float>(x0) + box.width, static_cast<float>(w)));
    int y0 = TruncToInt(std::min(EMax(box.y, 0), static_cast<float>(h) + 1));
    int y1 = TruncToInt(EMin(static_cast<float>(y0) + box.height, static_cast<float>(h)));

    // The highest painted row by column, so that the clearing below starts right above the patch.
    std::map<int, int> topPainted;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (PointInCircle(fx, fy, smoothCircle)) continue;
            if (!PointinTriangle(assistTriangle.vertexes[0], assistTriangle.vertexes[1], assistTriangle.vertexes[2],
                                 Vector3(fx, fy, 0)))
                continue;
            tex.SetPixel(x, y, color);
            if (fixUpside) {
                auto [it, added] = topPainted.emplace(x, y);
                if (!added) it->second = std::max(it->second, y);
            }
        }

    // Clears ground left standing above the patch, up to 102 pixels (101 down to 0) or the first
    // empty one. Columns the patch did not paint are left alone.
    for (auto [x, top] : topPainted) {
        int y = top + 1;
        for (int count = 101; count >= 0 && !IsEmpty(tex, x, y); --count, ++y) tex.SetPixel(x, y, color);
    }
    return tex;
}

void DigTextureOperator::FindGroundLineBefore(const Texture2D& tex, const Circle& hole, float smoothRadius,
                                              std::optional<Line>& rightLine,
                                              std::optional<Vector2>& rightLineStart, std::optional<Line>& leftLine,
                                              std::optional<Vector2>& leftLineStart) const {
    // Cleared first, so a side without a rim point or ground line reports nothing instead of an
    // old value. Line and start are set together or not at all.
    rightLine.reset();
    rightLineStart.reset();
    leftLine.reset();
    leftLineStart.reset();
    auto side = [&](int direction, std::optional<Line>& line, std::optional<Vector2>& start) {
        auto rim = FindGroundStartPoint(tex, hole, direction);
        if (!rim) return;
        Vector2 from(static_cast<float>(rim->x), static_cast<float>(rim->y) + 1);
        auto found = FindGroundLineFromPoint(tex, from, direction, smoothRadius);
        if (!found) return;
        line = *found;
        start = from;
    };
    side(1, rightLine, rightLineStart);
    side(-1, leftLine, leftLineStart);
}

// Follows the hole's rim from its lowest row upwards, on the right for a direction of 0 or more
// and on the left otherwise, until six rows running are empty, and returns the first of the six. A
// solid pixel restarts the count, so a small gap is not taken for open air. If the sixth empty row
// is i = 3, the result lies at i = -2.
std::optional<Vector2Int> DigTextureOperator::FindGroundStartPoint(const Texture2D& tex, const Circle& hole,
                                                                   int direction) const {
    long long d = Sign(direction);
    long long r = TruncToInt(hole.radius);
    long long cx = TruncToInt(hole.center.x), cy = TruncToInt(hole.center.y);
    auto rimX = [&](long long i) {
        // With r = 10, the row i = 6 lies 8 columns from the centre.
        return cx + d * TruncToInt(std::sqrt(static_cast<float>(r * r - i * i)));
    };
    int run = 0;
    for (long long i = -r; i <= r; ++i) {
        if (IsEmpty(tex, Saturate(rimX(i)), Saturate(cy + i))) {
            if (++run == 6) return Vector2Int(Saturate(rimX(i - 5)), Saturate(cy + i - 5));
        } else {
            run = 0;
        }
    }
    return std::nullopt;
}

std::optional<DigTextureOperator::Line> DigTextureOperator::FindGroundLineFromPoint(const Texture2D& tex,
                                                                                    Vector2 sourcePoint,
                                                                                    int direction,
                                                                                    float smoothRadius) const {
    int d = Sign(direction);
    Engine::PlatformLog::Info("startPoint-- " + Text(sourcePoint));
    // Integer division: a radius of 35 gives a step of 3 and columns 0 to 27 pixels away. Below 10
    // the step is 0, the ten columns coincide and the line comes out vertical.
    int step = d * (TruncToInt(smoothRadius) / 10);
    std::vector<Vector2> found;
    for (int k = 0; k < 10; ++k) {
        Vector2 column(sourcePoint.x + static_cast<float>(k * step), sourcePoint.y);
        if (auto p = FindGroundPoint(tex, column)) found.push_back(*p);
    }
    if (found.empty()) return std::nullopt;
    // Equal heights keep their column order.
    std::stable_sort(found.begin(), found.end(), [](Vector2 a, Vector2 b) { return a.y < b.y; });
    // Taking the middle by height keeps a single spike or pit from setting the slope. With ten
    // points it is the sixth lowest.
    Vector2 median = found[found.size() / 2];
    // A median in the start's own column has no finite slope, so the line is given as 1 * x + 0 *
    // y - sourcePoint.x = 0.
    if (Algorithm::Approximately(median.x, sourcePoint.x)) return Line(1.0f, 0.0f, -sourcePoint.x);
    // From a start of (10, 50) and a median of (22, 56), k is 6 / 12 = 0.5 and the intercept is 50
    // - 10 * 0.5 = 45.
    float k = (median.y - sourcePoint.y) / (median.x - sourcePoint.x);
    return Line(k, sourcePoint.y - sourcePoint.x * k);
}

// Goes up to the sixth empty pixel, then down from five rows below it to the sixth solid one, and
// returns the row five above that. With a check row of 50 and ground up to 52, the sixth empty row
// is 58, top is 53, the sixth solid row is 47 and the result is 52. Either search gives up after
// 100 rows.
std::optional<Vector2> DigTextureOperator::FindGroundPoint(const Texture2D& tex, Vector2 checkPoint) const {
    float x = checkPoint.x;
    std::optional<float> top;
    int empty = 0;
    for (int j = 0; j < 100; ++j) {
        // Unlike the run along the rim, this count is not reset by a solid pixel, so the six need
        // not be adjacent.
        if (IsEmpty(tex, x, checkPoint.y + static_cast<float>(j)) && ++empty == 6) {
            top = checkPoint.y + static_cast<float>(j - 5);
            break;
        }
    }
    if (!top) return std::nullopt;
    int ground = 0;
    for (int l = 0; l < 100; ++l) {
        if (!IsEmpty(tex, x, *top - static_cast<float>(l)) && ++ground == 6)
            return Vector2(x, *top - static_cast<float>(l) + 5);
    }
    return std::nullopt;
}

// Tests every pixel of the texture, so the cost follows its size and not the radius. Apply is left
// to the caller; Dig calls it once after its last edit.
void DigTextureOperator::DrawCircle(Texture2D& tex, const Circle& c, Color color) {
    float rr = c.radius * c.radius;
    for (int x = 0; x < tex.width(); ++x)
        for (int y = 0; y < tex.height(); ++y) {
            float dx = static_cast<float>(x) - c.center.x, dy = static_cast<float>(y) - c.center.y;
            if (dx * dx + dy * dy <= rr) tex.SetPixel(x, y, color);
        }
}

void DigTextureOperator::DrawTriangle(Texture2D& tex, Vector3 A, Vector3 B, Vector3 C, Color color) {
    for (int x = 0; x < tex.width(); ++x)
        for (int y = 0; y < tex.height(); ++y)
            if (PointinTriangle(A, B, C, Vector3(static_cast<float>(x), static_cast<float>(y), 0)))
                tex.SetPixel(x, y, color);
}

// Fills a square of 11 by 11 pixels around the floored position.
void DigTextureOperator::DrawPoint(Texture2D& tex, Vector2 pos, Color color) {
    long long px = Engine::FloorToInt(pos.x), py = Engine::FloorToInt(pos.y);
    for (long long x = px - 5; x <= px + 5; ++x)
        for (long long y = py - 5; y <= py + 5; ++y) tex.SetPixel(Saturate(x), Saturate(y), color);
}

DigTextureOperator::Line DigTextureOperator::FindHorizontalLineFromPoint(const Texture2D&, Vector2 sourcePoint,
                                                                         int) const {
    return Line(0.0f, sourcePoint.y);
}

// True when five columns are empty both at the start's row and two rows above it. An xStep of 3
// probes 0, 3, 6, 9 and 12 columns away; a negative one goes left.
bool DigTextureOperator::CheckOnGround(const Texture2D& tex, Vector2 startPos, int xStep) const {
    for (int k = 0; k < 5; ++k) {
        float x = startPos.x + static_cast<float>(k * xStep);
        if (!IsEmpty(tex, x, startPos.y) || !IsEmpty(tex, x, startPos.y + 2)) return false;
    }
    return true;
}

// Walks the right half of the rim inwards from its outermost column and marks the first change
// between ground and air with one yellow square. With r = 10 and n = 8, the column is 8 from the
// centre and the rise is 6.
void DigTextureOperator::FindGroundLineAfter(Texture2D& tex, const Circle& hole) const {
    const Color yellow(1, 0.921568632f, 0.0156862754f, 1);
    long long r = TruncToInt(hole.radius);
    long long cx = Engine::FloorToInt(hole.center.x), cy = Engine::FloorToInt(hole.center.y);
    long long x = cx + r;
    // If the pixel below the outermost rim point is empty, the lower arc is searched for solid
    // ground beneath it; otherwise the upper arc is searched for air above it.
    bool lower = IsEmpty(tex, Saturate(x), Saturate(cy - 1));
    for (long long n = r - 1; n >= 1; --n) {
        --x;
        long long rise = TruncToInt(std::sqrt(static_cast<float>(r * r - n * n)));
        long long y = lower ? cy - rise : cy + rise;
        bool found = lower ? !IsEmpty(tex, Saturate(x), Saturate(y - 1)) : IsEmpty(tex, Saturate(x), Saturate(y + 1));
        if (found) {
            DrawPoint(tex, Vector2(static_cast<float>(x), static_cast<float>(y)), yellow);
            return;
        }
    }
}

void DigTextureOperator::Dig(int32_t pixelX, int32_t pixelY) {
    Engine::PlatformLog::Info("dig---- " + std::to_string(pixelX) + " / " + std::to_string(pixelY));
    Texture2D& tex = *_texture;
    Circle hole(static_cast<float>(pixelX), static_cast<float>(pixelY), static_cast<float>(holeRadius));
    std::vector<Triangle> covered;

    for (const Circle& former : _holes) {
        if (!Algorithm::CircleCircleIntersection::CheckIntersect(hole, former)) continue;
        float r = std::min(static_cast<float>(holeRadius), former.radius) * holeHoleSmoothRadiusPercent;
        std::vector<Vector2> centres;
        // A circle of radius r that touches both holes from outside has its centre hole.radius + r
        // from one and former.radius + r from the other, so the enlarged circles cross there. With
        // radii 50 and 30 and r = 15, the distances are 65 and 45.
        Algorithm::CircleCircleIntersection::Intersect(Circle(hole.center, hole.radius + r),
                                                       Circle(former.center, former.radius + r), centres);
        // Debug mode paints no patch between holes and leaves covered empty, so no lip is held
        // back either.
        if (isDebug) continue;
        for (Vector2 c : centres) {
            Circle fillet(c, r);
            auto assist = FindAssistTriangle(fillet, hole, former);
            if (!assist) continue;
            // Remembers the area between both centres and the fillet, so that a ground line
            // starting inside it gets no second fillet from lip.
            covered.emplace_back(hole.center, former.center, c);
            DrawSmooth(tex, fillet, *assist, _holeColor, false);
        }
    }

    float r = holeLineSmoothRadiusPercent * static_cast<float>(holeRadius);
    std::optional<Line> rightLine, leftLine;
    std::optional<Vector2> rightStart, leftStart;
    FindGroundLineBefore(tex, hole, r, rightLine, rightStart, leftLine, leftStart);

    auto lip = [&](const std::optional<Line>& line, const std::optional<Vector2>& start, int which) {
        if (!line || !start) return;
        for (const Triangle& t : covered)
            if (PointinTriangle(Vector3(*start), t)) return;
        // The calls below pass 0 for the left side and 1 for the right to pick one of the tangent
        // circles.
        Circle fillet = Algorithm::CircleLineTangency::CalCircleTangentWithCircleAndLine(hole, *line, r)[which];
        if (isDebug) {
            DrawCircle(tex, fillet, _holeColor);
            return;
        }
        // The last argument also clears ground above the patch, which the patches between two
        // holes leave alone.
        DrawSmooth(tex, fillet, FindAssistTriangle(fillet, hole, *line), _holeColor, true);
    };
    lip(leftLine, leftStart, 0);
    lip(rightLine, rightStart, 1);

    DrawCircle(tex, hole, _holeColor);
    tex.Apply();
    // Added last, so the loop above did not compare the hole with itself. One entry is kept per
    // dig, and later digs go through them all.
    _holes.push_back(hole);
}

}  // namespace Vantor

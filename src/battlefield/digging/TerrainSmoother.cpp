/*
 * Scans from a start point for a run of one colour, draws a cut across that gap and floods the
 * source-coloured pocket just above the cut. Smooth works in a fixed order of edges, tip, cut and
 * fill, because the drawn cut is the barrier that holds the fill back. SmoothCutTriangle supplies
 * the rounded cut as a chain of dots. Everything is read from and written to the shared drawer's
 * buffer, so the texture shows no change before Apply.
 */
#include "battlefield/digging/TerrainSmoother.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/scene/ColorExtension.h"

namespace Vantor {

using Engine::Color32;
using Engine::Vector2;
using Engine::Vector2Int;

namespace {
Vector2Int FloorLerp(Vector2Int from, Vector2Int to, float t) {
    Vector2 a(static_cast<float>(from.x), static_cast<float>(from.y));
    Vector2 b(static_cast<float>(to.x), static_cast<float>(to.y));
    return Vector2Int::FloorToInt(a + (b - a) * t);
}
}  // namespace

TerrainSmoother::TerrainSmoother(std::shared_ptr<Texture2DDrawer> drawer) : _drawer(std::move(drawer)) {
    if (!_drawer) throw std::invalid_argument("TerrainSmoother: the drawer is null");
}

void TerrainSmoother::SmoothCutTriangle(Vector2Int midPoint, Vector2Int leftPoint, Vector2Int rightPoint,
                                        int smoothTimes, float lerpValue, std::vector<Vector2Int>& dots) {
    // The depth drops before it is tested, so a degree of 1 gives 2 dots, 2 gives 4 and n gives
    // 2^n up to the cap; zero or less still gives 2.
    smoothTimes = std::min(smoothTimes, kMaxSmoothDegree) - 1;
    // With the tip at (10, 0), the ends at (0, 10) and (20, 10) and a value of 0.7, the new
    // corners are (3, 7) and (17, 7).
    Vector2Int l = FloorLerp(midPoint, leftPoint, lerpValue);
    Vector2Int r = FloorLerp(midPoint, rightPoint, lerpValue);
    if (smoothTimes <= 0) {
        dots.push_back(l);
        dots.push_back(r);
        return;
    }
    lerpValue /= 2;
    // The left half must recurse first, since Smooth joins neighbouring dots in list order.
    SmoothCutTriangle(l, leftPoint, r, smoothTimes, lerpValue, dots);
    SmoothCutTriangle(r, l, rightPoint, smoothTimes, lerpValue, dots);
}

std::vector<int> TerrainSmoother::Smooth(Vector2 checkPoint, int foreseeDistance, int maxWidth, int maxHeight,
                                         int smoothDegree, Color32 sourceColor, Color32 replacedColor,
                                         Vector2 direction, Vector2 normal, std::vector<Vector2Int>& lineDots,
                                         Vector2Int& fillSeed) {
    lineDots.clear();
    fillSeed = Vector2Int(0, 0);
    auto isSource = [&](Vector2 p) { return Color32Extension::EqualsTo(_drawer->GetColor(p), sourceColor); };

    // Edges: the first source pixel opens the notch, the next other pixel closes it.
    std::optional<Vector2Int> left, right;
    Vector2 p = checkPoint;
    long long limit = foreseeDistance;
    for (long long i = 0; i < limit; ++i, p += direction) {
        if (!left) {
            if (isSource(p)) {
                // Both edges move five steps outward so the cut overlaps its surroundings:
                // stepping by (1, 0) over source pixels at x = 103 to 106, they become 98 and 112.
                left = Vector2Int::FloorToInt(p - direction * 5);
                // From here maxWidth replaces the search distance: the closing pixel must come
                // within maxWidth + 1 steps of the opening one.
                limit = i + 1 + static_cast<long long>(maxWidth) + 1;
            }
        } else if (!isSource(p)) {
            right = Vector2Int::FloorToInt(p + direction * 5);
            break;
        }
    }
    if (!left || !right) return {};

    // Tip: along the normal from the edges' midpoint.
    Vector2 mid = (Vector2(*left) + Vector2(*right)) * 0.5f;
    std::optional<Vector2> tip;
    Vector2 q = mid;
    for (int s = 0; s < maxHeight; ++s) {
        q += normal;
        if (!isSource(q)) {
            tip = q;
            break;
        }
    }
    if (!tip) return {};

    std::vector<Vector2Int> cut;
    if (smoothDegree <= 0) {
        cut = _drawer->DrawLine(*left, *right, replacedColor);
    } else {
        lineDots.push_back(*left);
        SmoothCutTriangle(Vector2Int::FloorToInt(*tip), *left, *right, smoothDegree, 0.7f, lineDots);
        lineDots.push_back(*right);
        for (size_t i = 0; i + 1 < lineDots.size(); ++i) _drawer->DrawLine(lineDots[i], lineDots[i + 1], replacedColor);
        cut = lineDots;
    }

    // Probes up to five pixels toward greater y, whatever the normal is, and tries only the first
    // source pixel found above each point.
    for (size_t i = 1; i < cut.size(); ++i) {
        for (int j = 0; j < 5; ++j) {
            Vector2Int above(cut[i].x, cut[i].y + j + 1);
            if (!Color32Extension::EqualsTo(_drawer->GetColor(above), sourceColor)) continue;
            auto filled = _drawer->FillingArea(above, replacedColor, sourceColor);
            // An empty list means the fill gave up and restored its pixels; a lone pixel stays
            // painted, but the search goes on.
            if (filled.size() >= 2) {
                fillSeed = above;
                return filled;
            }
            break;
        }
    }
    return {};
}

}  // namespace Vantor

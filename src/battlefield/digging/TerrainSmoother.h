#pragma once
// Closes a narrow notch in a line of pixels of one colour, in a drawer's buffer.
#include <memory>
#include <vector>

#include "battlefield/digging/Texture2DDrawer.h"

namespace Vantor {

class TerrainSmoother {
public:
    explicit TerrainSmoother(std::shared_ptr<Texture2DDrawer> drawer);

    // Finds the notch's edges along `direction` and its tip along `normal`, draws a cut line
    // across it (straight, or through the cut corners of edge-tip-edge when smoothDegree > 0)
    // and fills above the line: the indices the fill painted, or an empty list.
    std::vector<int> Smooth(Engine::Vector2 checkPoint, int foreseeDistance, int maxWidth, int maxHeight,
                            int smoothDegree, Engine::Color32 sourceColor, Engine::Color32 replacedColor,
                            Engine::Vector2 direction, Engine::Vector2 normal,
                            std::vector<Engine::Vector2Int>& lineDots, Engine::Vector2Int& fillSeed);
    // Cuts the corner at midPoint `smoothTimes` times, appending the dots from the left end to
    // the right end.
    static void SmoothCutTriangle(Engine::Vector2Int midPoint, Engine::Vector2Int leftPoint,
                                  Engine::Vector2Int rightPoint, int smoothTimes, float lerpValue,
                                  std::vector<Engine::Vector2Int>& dots);
    void Apply() { _drawer->Apply(); }

    // The depth of corner cutting is capped: each level doubles the dots.
    static constexpr int kMaxSmoothDegree = 16;

private:
    std::shared_ptr<Texture2DDrawer> _drawer;
};

}  // namespace Vantor

#pragma once
// A line drawn as a row of point objects (copies of basePoint) that shrink and fade from the first
// point towards the last and, with `move`, crawl along the line every late update.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {

class MyLineRenderer : public Engine::Behaviour {
public:
    int positionCount = 0;
    std::shared_ptr<Engine::SceneObject> basePoint;
    std::vector<std::shared_ptr<Engine::SceneObject>> points;  // reused, never destroyed here
    float startScale = 5;
    float endScale = 0.1f;
    Engine::Color startColor = Engine::Color::white();
    Engine::Color endColor = Engine::Color::white();
    bool move = false;
    float moveSpeed = 0.01f;
    std::vector<Engine::Vector3> curPosArr;
    Engine::Vector3 tempScaleVec;
    float movedDis = 0;

    // Shows the first positionCount points of posArr (at most as many as it holds).
    void SetPositions(const std::vector<Engine::Vector3>& posArr);
    // Copies the positions last set into posArr, as many as posArr holds.
    void GetPositions(std::vector<Engine::Vector3>& posArr) const;
    void MovePoints();
    void LateUpdate() override;

    // The number of points SetPositions shows.
    int shownCount() const;
};

}  // namespace Vantor

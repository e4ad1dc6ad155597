#pragma once
// A follower for effects: copies each aspect a limited number of times, mirrors its scale by
// the facing of a direction source and copies a render layer.
#include <climits>
#include <memory>

#include "platform/engine/MathTypes.h"
#include "presentation/view/PositionFollower.h"

namespace Vantor {

class EffectFollower : public PositionFollower {
public:
    std::weak_ptr<Engine::Transform> DirectionTransform;  // facing: signs of its world scale
    int ScaleFollowerCount = INT_MAX;      // remaining copies of each aspect
    int DirectionFollowerCount = INT_MAX;
    int RotationFollowerCount = INT_MAX;
    int PositionFollowerCount = INT_MAX;
    std::weak_ptr<Engine::SceneObject> LayerSceneNode;  // source of the render layer

    // Follow() while visible (enabled or not).
    void Execute() override;
    // One effect-follow step; it always writes local scale, world rotation and world position,
    // in that order, then copies LayerSceneNode's layer when that is set.
    void Follow();

    // The rotation of a transform matrix's upper 3 x 3 (scale removed). A mirrored matrix
    // (negative determinant) is first mirrored back across the x axis (its first row negated),
    // so a facing flip in x turns the rotation angle about z to its negative.
    static Engine::Quaternion RotationOf(const Engine::Matrix4x4& m);
};

}  // namespace Vantor

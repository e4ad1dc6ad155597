#pragma once
// The animation state machine's component, as data for now: whether it runs and how it is
// culled when its renderers are off screen.
#include "platform/engine/Component.h"

namespace Engine {

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator : public Behaviour {
public:
    Animator() = default;
    AnimatorCullingMode cullingMode() const {
        CheckAlive();
        return _cullingMode;
    }
    void SetCullingMode(AnimatorCullingMode mode) {
        CheckAlive();
        _cullingMode = mode;
    }
    float speed() const {
        CheckAlive();
        return _speed;
    }
    void SetSpeed(float value) {
        CheckAlive();
        _speed = value;
    }

private:
    AnimatorCullingMode _cullingMode = AnimatorCullingMode::AlwaysAnimate;
    float _speed = 1;
};

}  // namespace Engine

#pragma once
// The animation state machine's component, as data for now: whether it runs and how it is
// culled when its renderers are off screen.
#include "platform/engine/Component.h"

namespace Engine {

enum class AnimatorCulling { AnimateAlways = 0, SkipTransformsOffscreen = 1, SkipAllOffscreen = 2 };

class Animator : public Behaviour {
public:
    Animator() = default;
    AnimatorCulling culling() const {
        CheckAlive();
        return _culling;
    }
    void SetCulling(AnimatorCulling mode) {
        CheckAlive();
        _culling = mode;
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
    AnimatorCulling _culling = AnimatorCulling::AnimateAlways;
    float _speed = 1;
};

}  // namespace Engine

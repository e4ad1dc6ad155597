#pragma once
// A circle of the given radius around the collider's offset.
#include "platform/physics2d/Collider.h"

namespace Engine {

class CircleCollider final : public Collider {
public:
    CircleCollider() = default;

    float radius() const {
        CheckAlive();
        return _radius;
    }
    void SetRadius(float value) {
        MarkChanged();
        _radius = value;
    }

private:
    float _radius = 0.5f;
};

}  // namespace Engine

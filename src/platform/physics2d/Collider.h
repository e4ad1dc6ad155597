#pragma once
// The engine's 2D colliders, as data: where a shape sits on its object (offset), whether it only
// senses (isTrigger), its density and whether it takes part (enabled). Nothing simulates them
// yet. Every accessor of a destroyed collider throws DestroyedObjectError.
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class Collider : public Behaviour {
public:
    Vector2 offset() const {
        CheckAlive();
        return _offset;
    }
    void SetOffset(Vector2 value) {
        CheckAlive();
        _offset = value;
    }
    bool isTrigger() const {
        CheckAlive();
        return _isTrigger;
    }
    void SetIsTrigger(bool value) {
        CheckAlive();
        _isTrigger = value;
    }
    float density() const {
        CheckAlive();
        return _density;
    }
    void SetDensity(float value) {
        CheckAlive();
        _density = value;
    }

protected:
    // Only the concrete colliders are made.
    Collider() = default;

private:
    Vector2 _offset{0, 0};
    bool _isTrigger = false;
    float _density = 1.0f;
};

}  // namespace Engine

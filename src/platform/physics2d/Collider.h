#pragma once
// The engine's 2D colliders: where a shape sits on its object (offset), whether it only senses
// (isTrigger), its density, whether it takes part (enabled) and the layers it touches
// (collisionMask, a bit per layer; the collider's own layer is its object's). An enabled collider
// on an active object is simulated by the engine's 2D physics world (PhysicsWorld2D.h), with the
// nearest Body2D on its object or above it, or fixed in place when there is none. Every accessor
// of a destroyed collider throws DestroyedObjectError.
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
        MarkChanged();
        _offset = value;
    }
    bool isTrigger() const {
        CheckAlive();
        return _isTrigger;
    }
    void SetIsTrigger(bool value) {
        MarkChanged();
        _isTrigger = value;
    }
    float density() const {
        CheckAlive();
        return _density;
    }
    void SetDensity(float value) {
        MarkChanged();
        _density = value;
    }
    // Layers this collider touches and is touched by (both sides must agree); all by default.
    int collisionMask() const {
        CheckAlive();
        return _collisionMask;
    }
    void SetCollisionMask(int value) {
        MarkChanged();
        _collisionMask = value;
    }

    void OnEnable() override;
    void OnDisable() override;

    // Grows with every change of the shape's data (the world rebuilds the shape then).
    int _revision() const { return _rev; }
    // Grows with every change of any collider or body (the world's queries sync again then).
    static inline unsigned _changes = 0;

protected:
    // Only the concrete colliders are made.
    Collider() = default;
    void MarkChanged() {
        CheckAlive();
        ++_rev;
        ++_changes;
    }

private:
    Vector2 _offset{0, 0};
    bool _isTrigger = false;
    float _density = 1.0f;
    int _collisionMask = -1;
    int _rev = 0;
};

}  // namespace Engine

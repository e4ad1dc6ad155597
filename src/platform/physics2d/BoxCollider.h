#pragma once
// A rectangle of the given full size, centred on the collider's offset.
#include "platform/physics2d/Collider.h"

namespace Engine {

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;

    Vector2 size() const {
        CheckAlive();
        return _size;
    }
    void SetSize(Vector2 value) {
        MarkChanged();
        _size = value;
    }

private:
    Vector2 _size{1, 1};
};

}  // namespace Engine

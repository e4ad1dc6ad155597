#pragma once
// The rectangle of a scene object that belongs to the engine UI: its size relative to its
// anchors (with the anchors together, its size). Data only; main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class UiRectangle : public Component {
public:
    Vector2 sizeDelta() const {
        CheckAlive();
        return _sizeDelta;
    }
    void SetSizeDelta(Vector2 size) {
        CheckAlive();
        _sizeDelta = size;
    }

private:
    Vector2 _sizeDelta{100, 100};
};

}  // namespace Engine

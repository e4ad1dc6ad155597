#pragma once
// The engine UI's image: its colour and how much of it is shown (filled).
#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class Image final : public Behaviour {
public:
    Image() = default;
    // From 0 to 1; other values are clamped.
    float fillFraction() const {
        CheckAlive();
        return _fillFraction;
    }
    void SetFillAmount(float value) {
        CheckAlive();
        _fillFraction = std::clamp(value, 0.0f, 1.0f);
    }
    Color color() const {
        CheckAlive();
        return _color;
    }
    void SetColor(Color c) {
        CheckAlive();
        _color = c;
    }

private:
    float _fillFraction = 1;
    Color _color = Color::white();
};

}  // namespace Engine

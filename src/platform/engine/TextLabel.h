#pragma once
// A text label placed in the world (a 3D text mesh as data: its text and colour).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class TextLabel final : public Behaviour {
public:
    TextLabel() = default;
    const std::string& text() const {
        CheckAlive();
        return _text;
    }
    void SetText(std::string text) {
        CheckAlive();
        _text = std::move(text);
    }

private:
    std::string _text;
};

}  // namespace Engine

#pragma once
// The pointer position without its z.
#include "platform/engine/Input.h"

class InputExtension {
public:
    // x and y of the pointer in screen pixels.
    static void GetMousePosition(Engine::Vector2& position) {
        Engine::Vector3 p = Engine::Input::pointerPosition();
        position = {p.x, p.y};
    }
};

#pragma once
// Input as the stand-in is fed it: the pointer position in screen pixels (bottom-left origin).
#include "platform/engine/MathTypes.h"

namespace Engine {

class Input {
public:
    // z is always 0.
    static Vector3 pointerPosition();

    // Feeding (tests and the player).
    static void SetPointerPosition(Vector2 position);
    static void ResetForTests();
};

}  // namespace Engine

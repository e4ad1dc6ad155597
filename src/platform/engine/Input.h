#pragma once
// Input as the stand-in is fed it: the pointer position in screen pixels (bottom-left origin),
// touches (at most 10 are kept), mouse buttons and wheel, and whether the pointer is over the
// engine's own UI. What is fed stays until it is fed again (tests feed every frame what that
// frame sees). The mouse-button queries also see presses fed through PointerButtons.
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // z is always 0.
    static Vector3 pointerPosition();
    static bool touchSupported();
    static int touchCount();
    // out_of_range outside [0, touchCount).
    static Touch GetTouch(int index);
    // Pressed this frame, held, released this frame; buttons 0 (left) to 2 (middle).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    static bool pointerOverUi();

    // Feeding (tests and the player).
    static void SetPointerPosition(Vector2 position);
    static void SetTouchSupported(bool value);
    static void SetTouches(std::vector<Touch> touches);
    static void SetMouseButton(int button, bool down, bool held, bool up);
    static void SetMouseScrollDelta(Vector2 delta);
    static void SetPointerOverUi(bool value);
    static void ResetForTests();
};

}  // namespace Engine

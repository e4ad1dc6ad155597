#pragma once
// The immediate-mode GUI of the GUI passes (GuiBehaviour::DrawGui): controls are drawn by
// calling them every pass. Rectangles are in GUI space, pixels from the screen's top-left
// corner with y down. A button reports a press when the primary pointer button went down this
// frame with the pointer inside it. Every control drawn is recorded for tests. Main thread only.
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

class ImmediateGui {
public:
    struct Control {
        Rect rect;
        std::string text;
        std::string style;
        int frame = 0;
    };

    static bool Button(Rect rect, const std::string& text, const std::string& style = "button");
    // A text that takes no input (style "label").
    static void Label(Rect rect, const std::string& text);
    // Controls drawn this frame, in order.
    static std::vector<Control> DrawnThisFrame();
    // The point of the pointer in GUI space.
    static Vector2 PointerInGui();
    static void ResetForTests();
};

}  // namespace Engine

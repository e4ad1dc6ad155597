#pragma once
// The screen's safe area.
#include "platform/engine/Screen.h"

class CommUtil {
public:
    // (x, y, width, height) in pixels.
    static void GetSafeRect(Engine::Rect& rect) { rect = Engine::Screen::safeArea(); }
};

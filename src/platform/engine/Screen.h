#pragma once
// The screen: its size in pixels and the safe area (the part not covered by notches and
// rounded corners). Settings of the stand-in; 1920 x 1080 with a full safe area by default.
#include "platform/engine/MathTypes.h"

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    // In pixels from the bottom-left corner; the whole screen unless set.
    static Rect safeArea();

    // Both sizes at least 1 (otherwise invalid_argument); a safe area that was set is kept.
    static void SetResolution(int width, int height);
    static void SetSafeArea(Rect area);
    static void ResetForTests();
};

}  // namespace Engine

#pragma once
// Scene-wide render settings, as data.
#include "platform/engine/MathTypes.h"

namespace Engine {

class RenderGlobals {
public:
    static Color ambientColor();
    static void SetAmbientLight(Color c);
    static void ResetForTests();
};

}  // namespace Engine

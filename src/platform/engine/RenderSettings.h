#pragma once
// Scene-wide render settings, as data.
#include "platform/engine/MathTypes.h"

namespace Engine {

class RenderSettings {
public:
    static Color ambientLight();
    static void SetAmbientLight(Color c);
    static void ResetForTests();
};

}  // namespace Engine

/*
 * Declares static access to one set of fog settings shared by the whole program.
 */
#pragma once
// The scene's fog settings, as data.
#include "platform/engine/MathTypes.h"

namespace Engine {

// The values are explicit and start at 1, so a zero matches no mode.
enum class FogMode { Linear = 1, Falloff = 2, SteepFalloff = 3 };

class SceneFog {
public:
    static bool enabled();
    static void SetEnabled(bool on);
    static FogMode mode();
    static void SetMode(FogMode mode);
    static Color color();
    static void SetColor(Color c);
    static float startDistance();
    static void SetStartDistance(float d);
    static float endDistance();
    static void SetEndDistance(float d);
    static void ResetForTests();
};

}  // namespace Engine

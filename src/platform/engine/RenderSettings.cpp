/*
 * Holds one process-wide ambient colour that starts at kDefaultAmbient and returns to it on reset,
 * separate from the colour RenderGlobals keeps.
 */
#include "platform/engine/RenderSettings.h"

namespace Engine {
namespace {
constexpr Color kDefaultAmbient{0.212f, 0.227f, 0.259f, 1};
Color& Ambient() {
    static Color c = kDefaultAmbient;
    return c;
}
}  // namespace

Color RenderSettings::ambientLight() { return Ambient(); }
void RenderSettings::SetAmbientLight(Color c) { Ambient() = c; }
void RenderSettings::ResetForTests() { Ambient() = kDefaultAmbient; }

}  // namespace Engine

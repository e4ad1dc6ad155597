#include "platform/engine/RenderGlobals.h"

namespace Engine {
namespace {
constexpr Color kDefaultAmbient{0.212f, 0.227f, 0.259f, 1};
Color& Ambient() {
    static Color c = kDefaultAmbient;
    return c;
}
}  // namespace

Color RenderGlobals::ambientColor() { return Ambient(); }
void RenderGlobals::SetAmbientLight(Color c) { Ambient() = c; }
void RenderGlobals::ResetForTests() { Ambient() = kDefaultAmbient; }

}  // namespace Engine

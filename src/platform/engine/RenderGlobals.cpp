/*
 * Keeps the scene's ambient colour and skybox material in function-local statics, made on first
 * use, which the accessors read and replace.
 */
#include "platform/engine/RenderGlobals.h"

#include "platform/engine/Material.h"

namespace Engine {
namespace {
constexpr Color kDefaultAmbient{0.212f, 0.227f, 0.259f, 1};
Color& Ambient() {
    static Color c = kDefaultAmbient;
    return c;
}
std::shared_ptr<Material>& Skybox() {
    static std::shared_ptr<Material> m;
    return m;
}
}  // namespace

Color RenderGlobals::ambientColor() { return Ambient(); }
void RenderGlobals::SetAmbientLight(Color c) { Ambient() = c; }
std::shared_ptr<Material> RenderGlobals::skybox() { return Skybox(); }
void RenderGlobals::SetSkybox(std::shared_ptr<Material> material) { Skybox() = std::move(material); }
// Dropping the skybox reference frees the material if nothing else holds it.
void RenderGlobals::ResetForTests() {
    Ambient() = kDefaultAmbient;
    Skybox().reset();
}

}  // namespace Engine

#pragma once
// Scene-wide render settings, as data.
#include <memory>

#include "platform/engine/MathTypes.h"

namespace Engine {

class Material;

class RenderGlobals {
public:
    static Color ambientColor();
    static void SetAmbientLight(Color c);
    // The scene's skybox material; null for none.
    static std::shared_ptr<Material> skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
    static void ResetForTests();
};

}  // namespace Engine

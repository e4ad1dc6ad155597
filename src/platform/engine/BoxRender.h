#pragma once
// A camera render that draws something to look at: the target is cleared to the background
// (solid clear only), then every enabled renderer on the culling mask's layers fills the screen
// box of its bounds, in its sprite colour or white, in sorting order. Only a target with pixels
// is drawn into (the screen keeps none). The player installs it with Camera::SetRenderFunction.
#include "platform/engine/Camera.h"
#include "platform/engine/Texture.h"

namespace Engine {

class BoxRender {
public:
    static void Draw(Camera& camera, RenderTexture* target);
};

}  // namespace Engine

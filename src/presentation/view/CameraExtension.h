#pragma once
// Captures what a camera sees into a new texture (the caller owns it).
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

class CameraExtension {
public:
    // Renders the camera once into a screen-sized render target without depth and copies the
    // rect's pixels into a new RGB24 texture of the rect's size, without mipmaps. Afterwards
    // the camera's target and the active render target are none and the render target is
    // destroyed, also when the copy fails. A rect outside the screen throws out_of_range; a
    // rect size below 1 or above 16384 pixels throws invalid_argument.
    static std::shared_ptr<Engine::Texture2D> CaptureCamera(Engine::Camera& camera, Engine::Rect rect);
    // The same with a render target of the rect's size, read whole, into an RGBA32 texture.
    static std::shared_ptr<Engine::Texture2D> CaptureCamera2(Engine::Camera& camera, Engine::Rect rect);
    // Captures the main camera over the whole screen and logs the texture's width; without a
    // main camera, throws NullObjectError.
    static void Example();
};

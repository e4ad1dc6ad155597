/*
 * Turns a camera's view into a texture by way of a temporary render target. Both public captures
 * check the rectangle's size first, then share one routine that renders, reads back and cleans up.
 * They differ in the target: the first renders at screen size and cuts the rectangle out, the
 * second renders the whole view at the rectangle's size.
 */
#include "presentation/view/CameraExtension.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/NullObjectError.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Screen.h"

using Engine::Camera;
using Engine::Rect;
using Engine::RenderTexture;
using Engine::Texture2D;
using Engine::TextureFormat;

namespace {

// Fractions are cut off, so 100.7 gives 100 and 16384.5 still passes as 16384. The range test must
// precede the cast, because converting NaN or an out-of-range float to int is undefined.
int PixelSize(float v, const char* what) {
    if (!std::isfinite(v) || v < 1 || v >= 16385)
        throw std::invalid_argument(std::string("CaptureCamera: the rectangle's ") + what +
                                    " must be from 1 to 16384 pixels");
    return static_cast<int>(v);
}

// Renders into a new target of w x h and reads `source` of it into a new texture.
std::shared_ptr<Texture2D> Capture(Camera& camera, int w, int h, Rect source, int texW, int texH,
                                   TextureFormat format) {
    auto rt = std::make_shared<RenderTexture>(w, h, 0);
    auto texture = std::make_shared<Texture2D>(texW, texH, format, false);
    // The destructor does the cleanup on return and on an exception alike. The camera and the
    // active slot let go of the target before it is destroyed.
    struct Restore {
        Camera& camera;
        std::shared_ptr<RenderTexture>& rt;
        ~Restore() {
            if (camera.IsAlive()) camera.SetTargetTexture(nullptr);
            RenderTexture::SetActive(nullptr);
            Engine::Object::DestroyNow(rt);
        }
    } restore{camera, rt};
    camera.SetTargetTexture(rt);
    camera.Render();
    // ReadPixels reads from the active render target, so this must come before it.
    RenderTexture::SetActive(rt);
    texture->ReadPixels(source, 0, 0);
    texture->Apply();
    return texture;
}

}  // namespace

std::shared_ptr<Texture2D> CameraExtension::CaptureCamera(Camera& camera, Rect rect) {
    int w = PixelSize(rect.width, "width"), h = PixelSize(rect.height, "height");
    return Capture(camera, Engine::Screen::width(), Engine::Screen::height(), rect, w, h, TextureFormat::RGB24);
}

std::shared_ptr<Texture2D> CameraExtension::CaptureCamera2(Camera& camera, Rect rect) {
    int w = PixelSize(rect.width, "width"), h = PixelSize(rect.height, "height");
    return Capture(camera, w, h, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), w, h,
                   TextureFormat::RGBA32);
}

void CameraExtension::Example() {
    auto camera = Camera::main();
    if (!camera) throw Engine::NullObjectError();
    auto texture = CaptureCamera(*camera, Rect(0, 0, static_cast<float>(Engine::Screen::width()),
                                               static_cast<float>(Engine::Screen::height())));
    Engine::PlatformLog::Info(std::to_string(texture->width()));
}

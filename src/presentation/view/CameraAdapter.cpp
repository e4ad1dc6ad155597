/*
 * Fits a camera's field of view to a screen size held in static fields, so adapters created later
 * reuse the size the first one found.
 */
#include "presentation/view/CameraAdapter.h"

#include <cmath>
#include <cstdint>

#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace Vantor {

float CameraAdapter::FieldOfView(int w, int h) {
    // The squares in 32-bit signed integers, wrapping as the 32-bit sum and difference would.
    auto ww = static_cast<std::uint64_t>(static_cast<std::int64_t>(w) * w);
    auto hh = static_cast<std::uint64_t>(static_cast<std::int64_t>(h) * h);
    auto a = static_cast<std::int32_t>(static_cast<std::uint32_t>(ww - hh));
    auto b = static_cast<std::int32_t>(static_cast<std::uint32_t>(ww + hh));
    float q = static_cast<float>(a) / static_cast<float>(b);
    // tan(half angle) = h / w, so cos(angle) = (w² - h²) / (w² + h²). Adding 1 before rounding up
    // widens the view slightly: 1920 x 1080 gives q = 0.519, 58.7 degrees, then 60.
    return std::ceil(std::acos(q) * 57.29578f + 1.0f);
}

void CameraAdapter::Awake() {
    // A size assigned before creation wins, even when just one of the two is non-zero.
    if (ScreenWidth == 0 && ScreenHeight == 0) {
        ScreenWidth = Engine::Screen::width();
        ScreenHeight = Engine::Screen::height();
    }
    UpdateFov();
}

void CameraAdapter::UpdateFov() {
    auto camera = sceneObject()->FindComponent<Engine::Camera>();
    if (!camera) return;
    float fov = FieldOfView(ScreenWidth, ScreenHeight);
    if (!std::isfinite(fov)) return;
    camera->SetFieldOfView(fov);
    lastwidth = static_cast<float>(ScreenWidth);
    lastheight = static_cast<float>(ScreenHeight);
}

}  // namespace Vantor

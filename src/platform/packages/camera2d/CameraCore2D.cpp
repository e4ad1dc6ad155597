#include "platform/packages/camera2d/CameraCore2D.h"

#include <cmath>

#include "platform/engine/SceneObject.h"

namespace Engine::Camera2D {

namespace {
std::weak_ptr<CameraCore2D>& Current() {
    static auto* current = new std::weak_ptr<CameraCore2D>;
    return *current;
}
}  // namespace

std::shared_ptr<CameraCore2D> CameraCore2D::Instance() {
    auto c = Current().lock();
    return c && c->IsAlive() ? c : nullptr;
}

std::shared_ptr<Camera> CameraCore2D::GameCamera() const { return sceneObject()->FindComponent<Camera>(); }

Vector2 CameraCore2D::ScreenSizeInWorldCoordinates() const {
    auto cam = GameCamera();
    if (!cam) return Vector2::zero();
    float height = cam->orthographic()
                       ? 2 * cam->orthographicSize()
                       : 2 * std::fabs(transform()->position().z) * std::tan(cam->fieldOfView() * 0.5f * kDeg2Rad);
    return {height * cam->aspect(), height};
}

void CameraCore2D::ResetStartSize() { _startSize = ScreenSizeInWorldCoordinates(); }

void CameraCore2D::Awake() {
    if (!Instance()) Current() = std::static_pointer_cast<CameraCore2D>(shared_from_this());
    ResetStartSize();
}

void CameraCore2D::OnDestroy() {
    if (Current().lock().get() == this) Current().reset();
}

}  // namespace Engine::Camera2D

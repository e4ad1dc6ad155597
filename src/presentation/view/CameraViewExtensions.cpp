/*
 * Answers questions about a 2D camera's view from its current and starting world sizes, without
 * changing the camera.
 */
#include "presentation/view/CameraViewExtensions.h"

#include <cmath>

#include "platform/engine/Transform.h"

using Engine::Rect;
using Engine::Vector2;

float CameraViewExtensions::GetViewScale(const CameraCore2D& camera) {
    float start = camera.StartScreenSizeInWorldCoordinates().y;
    // The negated comparison also catches NaN, and the early return avoids dividing by zero.
    if (!(start > 0) || !std::isfinite(start)) return 1;
    return camera.ScreenSizeInWorldCoordinates().y / start;
}

void CameraViewExtensions::GetScreenSizeInWorldCoordinates(const CameraCore2D& camera, Vector2& size) {
    size = camera.ScreenSizeInWorldCoordinates();
}

void CameraViewExtensions::GetStartScreenSizeInWorldCoordinates(const CameraCore2D& camera, Vector2& size) {
    size = camera.StartScreenSizeInWorldCoordinates();
}

bool CameraViewExtensions::Contains(const CameraCore2D& camera, float margin, float x, float y) {
    Vector2 view = camera.ScreenSizeInWorldCoordinates();
    // A view of 10 x 6 with margin 1 becomes 12 x 8; centred on 0, x then runs from -6 up to but
    // not including 6.
    Vector2 size{view.x + 2 * margin, view.y + 2 * margin};
    auto centre = camera.transform()->position();
    Rect r(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y);
    return r.Contains({x, y});
}

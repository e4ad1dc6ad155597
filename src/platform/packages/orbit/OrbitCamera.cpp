/*
 * Turns pointer and wheel input into yaw, pitch and distance, then has Apply limit those values
 * and place the transform from them.
 */
#include "platform/packages/orbit/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"

namespace Engine::Orbit {

void OrbitCamera::LateUpdate() {
    if (interaction) {
        Vector3 p = Input::pointerPosition();
        Vector2 pointer{p.x, p.y};
        if (Input::GetMouseButton(0)) {
            // The first frame of a press only records the pointer; without that, the jump from the
            // previous drag's end would spin the camera.
            if (_dragging) {
                yaw += (pointer.x - _lastPointer.x) * dragSpeed;
                pitch -= (pointer.y - _lastPointer.y) * dragSpeed;
            }
            _dragging = true;
            _lastPointer = pointer;
        } else {
            _dragging = false;
        }
        float wheel = Input::mouseScrollDelta().y;
        if (std::isfinite(wheel)) distance -= wheel * zoomSpeed;
    } else {
        _dragging = false;
    }
    Apply();
}

void OrbitCamera::Apply() {
    if (!std::isfinite(yaw)) yaw = 0;
    if (!std::isfinite(pitch)) pitch = 0;
    if (!std::isfinite(distance)) distance = minDistance;
    yaw = std::fmod(yaw, 360.0f);
    pitch = std::clamp(pitch, -89.0f, 89.0f);
    // std::clamp needs its upper bound at or above the lower, hence the max: limits of 5 and 2
    // give 5.
    distance = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    Vector3 centre = target && target->IsAlive() ? target->position() : Vector3::zero();
    Quaternion rot = Quaternion::Euler(pitch, yaw, 0);
    transform()->SetRotation(rot);
    transform()->SetPosition(centre - (rot * Vector3::forward()) * distance);
}

}  // namespace Engine::Orbit

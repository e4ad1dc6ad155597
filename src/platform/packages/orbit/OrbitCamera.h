#pragma once
// A camera that orbits its target: every late update it sits `distance` from the target,
// turned by `yaw` about the world's up axis and tilted by `pitch`, looking at the target.
// While interaction is on, dragging with the primary mouse button turns it and the wheel
// moves it nearer or farther. Main thread only.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"

namespace Engine::Orbit {

class OrbitCamera final : public Behaviour {
public:
    OrbitCamera() = default;

    std::shared_ptr<Transform> target;  // null: orbits the world origin
    bool interaction = true;
    float distance = 5;           // clamped to [minDistance, maxDistance]
    float minDistance = 0.5f, maxDistance = 100;
    float yaw = 0, pitch = 15;    // degrees; pitch clamped to [-89, 89]
    float dragSpeed = 0.25f;      // degrees per pixel of drag
    float zoomSpeed = 0.5f;       // world units per wheel step

    void LateUpdate() override;
    // Places the camera from the current angles and distance.
    void Apply();

private:
    bool _dragging = false;
    Vector2 _lastPointer;
};

}  // namespace Engine::Orbit

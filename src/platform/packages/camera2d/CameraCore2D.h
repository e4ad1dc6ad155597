#pragma once
// The 2D camera framework's main camera component: it sits on an object with an engine camera
// (its game camera) and measures the view in world units on the plane z = 0. Main thread only.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine::Camera2D {

class CameraCore2D : public Behaviour {
public:
    // The singleton: the framework camera that woke while there was none; null once that one
    // is destroyed (another woken meanwhile does not take its place).
    static std::shared_ptr<CameraCore2D> Instance();

    // The engine camera on the same object; null when it has none.
    std::shared_ptr<Camera> GameCamera() const;

    // The view's (width, height) in world units: orthographic, twice the size by the aspect;
    // perspective, at the distance from the camera to the plane z = 0. Zero without a camera.
    Vector2 ScreenSizeInWorldCoordinates() const;
    // The same, measured when the component woke (or at the last ResetStartSize).
    Vector2 StartScreenSizeInWorldCoordinates() const {
        CheckAlive();
        return _startSize;
    }
    // Takes the current view size as the start size.
    void ResetStartSize();

    void Awake() override;
    void OnDestroy() override;

private:
    Vector2 _startSize;
};

}  // namespace Engine::Camera2D

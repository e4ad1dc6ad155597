#pragma once
// Read-only helpers on the 2D camera framework's camera: zoom relative to the start, the view
// size in world units and a padded visibility test.
#include "platform/engine/MathTypes.h"
#include "platform/packages/camera2d/CameraCore2D.h"

class CameraViewExtensions {
public:
    using CameraCore2D = Engine::Camera2D::CameraCore2D;

    // Current view height / start view height: 1 at the start zoom, 2 when the view shows twice
    // the height. 1 when the start height is not a positive number.
    static float GetViewScale(const CameraCore2D& camera);
    static void GetScreenSizeInWorldCoordinates(const CameraCore2D& camera, Engine::Vector2& size);
    static void GetStartScreenSizeInWorldCoordinates(const CameraCore2D& camera, Engine::Vector2& size);
    // Whether (x, y) lies in the current view grown by margin on every side, centred on the
    // camera's world position: left and bottom edges inside, right and top edges outside.
    static bool Contains(const CameraCore2D& camera, float margin, float x, float y);
};

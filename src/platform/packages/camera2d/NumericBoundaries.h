#pragma once
// Numeric limits of the 2D camera framework: while a side's flag is on, the camera's view is
// kept inside that side's value after every move step, and the side reports whether it held
// the camera in the last step. Sits on the camera's object.
#include "platform/engine/Component.h"

namespace Engine::Camera2D {

class NumericBoundaries : public Behaviour {
public:
    bool UseTopBoundary = false;
    float TopBoundary = 10;
    bool UseBottomBoundary = false;
    float BottomBoundary = -10;
    bool UseLeftBoundary = false;
    float LeftBoundary = -10;
    bool UseRightBoundary = false;
    float RightBoundary = 10;

    // Set by the last move step: the side stopped the camera.
    bool IsCameraPositionTopBounded = false;
    bool IsCameraPositionBottomBounded = false;
    bool IsCameraPositionLeftBounded = false;
    bool IsCameraPositionRightBounded = false;
};

}  // namespace Engine::Camera2D

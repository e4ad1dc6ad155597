#pragma once
// Tilts a camera from its offset: every frame the x and y components of its local rotation
// become the offsets from MidPoint times Rate (y drives x, x drives y); z and w are kept. The
// engine normalises the quaternion it is given.
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Vantor {

class CameraRotation : public Engine::Behaviour {
public:
    Engine::Vector2 MidPoint;
    Engine::Vector2 Rate;

    void Update() override;
};

}  // namespace Vantor

#pragma once
// The three kinds of extension that plug into the 2D camera framework's move step. Each list
// runs in order of the extensions' order values (lower first; equal values in order of
// registering). Extensions are components on the camera's object; they register with the
// camera and leave its list when destroyed.
#include "platform/engine/MathTypes.h"

namespace Engine::Camera2D {

// Runs first in every move step, before the follow position is computed.
class IPreMover {
public:
    virtual ~IPreMover() = default;
    virtual int PrMOrder() const = 0;
    virtual void PreMove(float deltaTime) = 0;
};

// May rewrite the frame's movement of the camera (h, v, unused z).
class IPositionDeltaChanger {
public:
    virtual ~IPositionDeltaChanger() = default;
    virtual int PDCOrder() const = 0;
    virtual Vector3 AdjustDelta(float deltaTime, Vector3 delta) = 0;
};

// May replace the frame's half view height.
class ISizeOverrider {
public:
    virtual ~ISizeOverrider() = default;
    virtual int SOOrder() const = 0;
    virtual float OverrideSize(float deltaTime, float size) = 0;
};

}  // namespace Engine::Camera2D

#pragma once
// Smoothing helpers of the 2D camera framework: a critically damped approach towards a target.
#include <limits>

#include "platform/engine/MathTypes.h"

namespace Engine::Camera2D {

inline constexpr float kNoSpeedLimit = std::numeric_limits<float>::max();

// Moves current towards target over about smoothTime seconds (floored at 0.0001), with the
// velocity kept by the caller and the change per second held to maxSpeed. A zero deltaTime
// leaves current where it is.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);

// Linear interpolation with t held to [0, 1]; a NaN t counts as 0.
inline float Lerp01(float a, float b, float t) {
    if (!(t > 0)) t = 0;
    else if (t > 1) t = 1;
    return a + (b - a) * t;
}

}  // namespace Engine::Camera2D

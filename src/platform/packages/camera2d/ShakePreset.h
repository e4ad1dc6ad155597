#pragma once
// The 2D camera framework's shake preset asset. In bundles its kind is "ShakePreset" and its
// data a JSON object with the fields below (vectors as arrays of three numbers); missing fields
// keep their defaults.
#include <string>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace Engine::Camera2D {

class ShakePreset final : public Object {
public:
    static constexpr int kMaxVibrato = 1000;

    explicit ShakePreset(std::string name) : Object(std::move(name)) {}

    Vector3 Strength{2, 2, 0};
    float Duration = 0.5f;
    int Vibrato = 10;  // held to [0, kMaxVibrato]
    float Randomness = 0.1f;
    float Smoothness = 0.1f;
    bool UseRandomInitialAngle = true;
    float InitialAngle = 0;
    Vector3 Rotation;
    bool IgnoreTimeScale = false;

    // invalid_argument for data that is no JSON object or has a field of the wrong type or a
    // number that is not finite.
    static std::shared_ptr<ShakePreset> Parse(const std::string& name, const std::string& json);
    // Makes bundle entries of kind "ShakePreset" load as presets (an entry that does not parse
    // loads nothing and logs an error).
    static void RegisterBundleKind();
};

}  // namespace Engine::Camera2D

#pragma once
// Shakes the transform it sits on with a decaying, direction-alternating pattern built from the
// 2D camera framework's shake presets, and puts it back at rest (local position zero, its
// rotation at creation) at the end. The routines advance with the framework's move steps: each
// waits for the next one and takes the framework's time step. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/packages/camera2d/ShakePreset.h"

namespace Vantor {

class AnimShake : public Engine::Behaviour {
public:
    static inline const std::string PresetFolder = "GameAssets/Prefabs/Camera/shake/";

    std::function<void()> OnShakeCompleted;  // called when the transform is back at rest

    Engine::RoutineHandle _shakeRoutine;  // the movement routine
    std::vector<Engine::RoutineHandle> _applyInfluencesRoutines;
    Engine::Vector3 _shakeVelocity;
    std::vector<Engine::Vector3> _shakePositions;
    Engine::Quaternion _rotationTarget;
    Engine::Quaternion _originalRotation;
    float _rotationTime = 0;
    float _rotationVelocity = 0;
    Engine::Vector3 _influencesSum;
    std::weak_ptr<Engine::Transform> _shakeParent;
    std::weak_ptr<Engine::Transform> _transform;
    int cd = 0;

    // Loads "GameAssets/Prefabs/Camera/shake/<name>.asset" through the asset facade (and lets
    // the reference go once the values are read); a missing or foreign asset logs a warning.
    void Shake(const std::string& presetName);
    void Shake(const Engine::Camera2D::ShakePreset& preset);
    // Nothing while disabled or while the first step of the last accepted shake runs. An
    // initialAngle of -1 starts in a random direction.
    void Shake(float duration, Engine::Vector2 strength, int vibrato, float randomness, float initialAngle,
               Engine::Vector3 rotation, float smoothness, bool ignoreTimeScale);

    // The steps of the last shake built: offsets, rotations and durations (tests).
    const std::vector<Engine::Vector2>& lastOffsets() const { return _lastOffsets; }
    const std::vector<Engine::Quaternion>& lastRotations() const { return _lastRotations; }
    const std::vector<float>& lastDurations() const { return _lastDurations; }

    void Awake() override;
    // Routines stop with a deactivated object: the shake is dropped and the transform put back
    // at rest, so later shakes are accepted again.
    void OnDisable() override;

private:
    struct Steps;
    Engine::Routine StepSequence(std::shared_ptr<Steps> steps, bool ignoreTimeScale);
    Engine::Routine StepRoutine(Engine::Vector2 offset, Engine::Quaternion rotation, float duration,
                                bool ignoreTimeScale);
    Engine::Routine MovementRoutine(float smoothness, bool ignoreTimeScale);
    void Finish();
    std::shared_ptr<Engine::Transform> Own();
    bool _moving = false;
    std::vector<Engine::Vector2> _lastOffsets;
    std::vector<Engine::Quaternion> _lastRotations;
    std::vector<float> _lastDurations;
};

}  // namespace Vantor

/*
 * Builds a shake as a list of shrinking offsets and rotations with their durations, then plays it
 * with two kinds of routine. On each camera update a step sequence queues its current offset in
 * _shakePositions and sets _rotationTarget, while one movement routine sums the queue, eases the
 * transform towards it and empties the queue again. Sequences may overlap, since their offsets add
 * up and they share that movement routine. Awake must have stored the rest rotation before a shake
 * is built.
 */
#include "presentation/camera/AnimShake.h"

#include <cmath>

#include "assets/AssetManager.h"
#include "core/helpers/SharedArrayPool.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/camera2d/CameraMath.h"

namespace Vantor {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Camera2D::CameraCore2D;
using Engine::Camera2D::ShakePreset;

namespace {

// The count is read at the call, so the wait ends at the first update after it, however many
// frames pass in between.
Engine::WaitCondition NextCameraUpdate() {
    auto seen = CameraCore2D::UpdateCount();
    return {[seen] { return CameraCore2D::UpdateCount() != seen; }};
}

Vector2 ClampMagnitude(Vector2 v, float max) {
    float m = v.magnitude();
    // A zero vector comes back as it is, so m is never zero in the division.
    if (m > max && m > 0) return v * (max / m);
    return v;
}

float AngleBetween(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, hence the absolute value; rounding can lift the dot above 1,
    // where acos gives NaN.
    float d = std::fabs(Quaternion::Dot(a.normalized(), b.normalized()));
    if (d > 1) d = 1;
    return 2 * std::acos(d) * Engine::kRad2Deg;
}

}  // namespace

// The rented arrays of one shake, given back when the step sequence ends or is dropped.
struct AnimShake::Steps {
    int n = 0;
    std::vector<Vector2> offsets;
    std::vector<Quaternion> rotations;
    std::vector<float> durations;
    ~Steps() {
        SharedArrayPool<Vector2>::Shared().Return(std::move(offsets));
        SharedArrayPool<Quaternion>::Shared().Return(std::move(rotations));
        SharedArrayPool<float>::Shared().Return(std::move(durations));
    }
};

std::shared_ptr<Engine::Transform> AnimShake::Own() {
    auto t = _transform.lock();
    return t && t->IsAlive() ? t : transform();
}

void AnimShake::Awake() {
    _shakeParent = transform();
    _transform = transform();
    _originalRotation = transform()->localRotation();
    _rotationTarget = _originalRotation;
}

void AnimShake::OnDisable() {
    if (cd == 0 && !_moving) return;
    StopAllRoutines();
    _applyInfluencesRoutines.clear();
    _shakePositions.clear();
    _shakeRoutine = {};
    _moving = false;
    // Accepts shakes again; OnShakeCompleted is not called for a dropped one.
    cd = 0;
    auto own = Own();
    own->SetLocalPosition(_influencesSum);
    own->SetLocalRotation(_originalRotation);
}

void AnimShake::Shake(const std::string& presetName) {
    ShakePreset::RegisterBundleKind();
    std::string path = PresetFolder + presetName + ".asset";
    auto asset = AssetManager::Load(path);
    auto preset = std::dynamic_pointer_cast<ShakePreset>(asset);
    if (!preset) {
        AssetManager::UnLoad(path);
        Engine::PlatformLog::Warning("Could not find a AnimShake preset with the name: " + presetName);
        return;
    }
    Shake(*preset);
    AssetManager::UnLoad(path);
}

void AnimShake::Shake(const ShakePreset& p) {
    // -1 stands for a random start, so a preset whose InitialAngle is exactly -1 gets one too.
    Shake(p.Duration, {p.Strength.x, p.Strength.y}, p.Vibrato, p.Randomness,
          p.UseRandomInitialAngle ? -1.0f : p.InitialAngle, p.Rotation, p.Smoothness, p.IgnoreTimeScale);
}

void AnimShake::Shake(float duration, Vector2 strength, int vibrato, float randomness, float initialAngle,
                      Vector3 rotation, float smoothness, bool ignoreTimeScale) {
    // cd goes to 1 here and down by one after each step: a lone shake of four steps leaves it at
    // -3, and a new one can pass once the first step is over.
    if (!enabled() || !sceneObject()->activeInScene() || cd > 0) return;
    cd = 1;
    if (vibrato > ShakePreset::kMaxVibrato) vibrato = ShakePreset::kMaxVibrato;
    // The extra entry is the closing rest step, and at least one swing comes before it: vibrato 0
    // gives 2 entries, vibrato 3 gives 4.
    int n = vibrato + 1 > 2 ? vibrato + 1 : 2;
    auto steps = std::make_shared<Steps>();
    steps->n = n;
    steps->offsets = SharedArrayPool<Vector2>::Shared().Rent(static_cast<size_t>(n));
    steps->rotations = SharedArrayPool<Quaternion>::Shared().Rent(static_cast<size_t>(n));
    steps->durations = SharedArrayPool<float>::Shared().Rent(static_cast<size_t>(n));
    auto& off = steps->offsets;
    auto& rot = steps->rotations;
    auto& dur = steps->durations;

    float sum = 0;
    // Durations grow step by step and are scaled to add up to duration: four steps in 1 second are
    // first 0.25, 0.5, 0.75 and 1, a sum of 2.5, and become 0.1, 0.2, 0.3 and 0.4.
    for (int k = 0; k < n; ++k) sum += dur[static_cast<size_t>(k)] = static_cast<float>(k + 1) / n * duration;
    for (int k = 0; k < n; ++k) dur[static_cast<size_t>(k)] *= duration / sum;

    float length = strength.magnitude();
    float startLength = length;
    if (initialAngle == -1) initialAngle = Engine::Random::Range(0.0f, 360.0f);
    off[static_cast<size_t>(n - 1)] = Vector2::zero();
    rot[static_cast<size_t>(n - 1)] = _originalRotation;
    Quaternion r = Quaternion::Euler(rotation);
    for (int j = 0; j < n - 1; ++j) {
        // Each swing after the first turns half a circle from the one before, give or take up to
        // 90 degrees scaled by randomness.
        if (j > 0) initialAngle += -180 + Engine::Random::Range(-90, 90) * randomness;
        Quaternion tilt = Quaternion::AngleAxis(Engine::Random::Range(-90, 90) * randomness, Vector3::up());
        float a = initialAngle * Engine::kDeg2Rad;
        Vector2 v(tilt * Vector3(length * std::cos(a), length * std::sin(a), 0));
        float x = ClampMagnitude(v, strength.x).x;
        float y = ClampMagnitude({x, v.y}, strength.y).y;
        off[static_cast<size_t>(j)] = {x, y};
        // Each swing loses an equal share of the strength: length 4 with n = 4 gives 4, 3 and 2,
        // then the rest step at zero.
        length -= startLength / n;
        strength = ClampMagnitude(strength, length);
        float f = static_cast<float>(j) / static_cast<float>(n - 1);
        // The rotation fades as j grows and turns the other way on odd swings; with n = 4 the
        // shares are 1, 2/3 and 1/3.
        Quaternion q = Quaternion::Slerp(r, Quaternion::identity(), f);
        if (j % 2 == 1) q = Quaternion::Inverse(q);
        rot[static_cast<size_t>(j)] = q * _originalRotation;
    }
    _lastOffsets.assign(off.begin(), off.begin() + n);
    _lastRotations.assign(rot.begin(), rot.begin() + n);
    _lastDurations.assign(dur.begin(), dur.begin() + n);

    std::erase_if(_applyInfluencesRoutines, [](const Engine::RoutineHandle& h) { return !h.isRunning(); });
    // The sequence starts first, because the movement routine ends at once if it finds an empty
    // queue and the transform at rest. One already running serves the new sequence too and keeps
    // its own smoothness.
    _applyInfluencesRoutines.push_back(StartRoutine(StepSequence(steps, ignoreTimeScale)));
    if (!_moving) {
        _moving = true;
        _shakeRoutine = StartRoutine(MovementRoutine(smoothness, ignoreTimeScale));
    }
}

Engine::Routine AnimShake::StepSequence(std::shared_ptr<Steps> steps, bool ignoreTimeScale) {
    for (int k = 0; k < steps->n; ++k) {
        auto i = static_cast<size_t>(k);
        co_await StepRoutine(steps->offsets[i], steps->rotations[i], steps->durations[i], ignoreTimeScale);
        --cd;
    }
}

Engine::Routine AnimShake::StepRoutine(Vector2 offset, Quaternion rotation, float duration, bool ignoreTimeScale) {
    _rotationTime = 0;
    _rotationVelocity = 0;
    while (duration > 0) {
        duration -= ignoreTimeScale ? Engine::Time::unscaledFrameTime() : CameraCore2D::DeltaTime();
        // Queued again on each update, as the movement routine empties the list after use.
        _shakePositions.push_back({offset.x, offset.y, 0});
        _rotationTarget = rotation;
        co_await NextCameraUpdate();
    }
}

Engine::Routine AnimShake::MovementRoutine(float smoothness, bool ignoreTimeScale) {
    using Engine::Camera2D::kNoSpeedLimit;
    using Engine::Camera2D::SmoothDamp;
    for (;;) {
        auto own = Own();
        // Ends only when no offset is queued and both position and angle are within 0.01 of rest;
        // Finish then sets the exact pose.
        if (_shakePositions.empty() && Vector3::Distance(own->localPosition(), _influencesSum) < 0.01f &&
            AngleBetween(own->localRotation(), _originalRotation) < 0.01f) {
            Finish();
            co_return;
        }
        Vector3 target = _influencesSum;
        for (const auto& p : _shakePositions) target += p;
        float step = CameraCore2D::DeltaTime();
        if (ignoreTimeScale) {
            float dt = Engine::Time::unscaledFrameTime();
            own->SetLocalPosition(SmoothDamp(own->localPosition(), target, _shakeVelocity, smoothness, kNoSpeedLimit, dt));
            _rotationTime = SmoothDamp(_rotationTime, 1, _rotationVelocity, smoothness, kNoSpeedLimit, dt);
        } else if (step > 0) {
            float dt = Engine::Time::deltaTime();
            own->SetLocalPosition(SmoothDamp(own->localPosition(), target, _shakeVelocity, smoothness, kNoSpeedLimit, dt));
            _rotationTime = SmoothDamp(_rotationTime, 1, _rotationVelocity, smoothness, kNoSpeedLimit, dt);
        } else {
            own->SetLocalPosition(Vector3::zero());
        }
        _shakePositions.clear();
        own->SetLocalRotation(Quaternion::Slerp(own->localRotation(), _rotationTarget, _rotationTime));
        _rotationTarget = _originalRotation;
        co_await NextCameraUpdate();
    }
}

void AnimShake::Finish() {
    auto own = Own();
    own->SetLocalPosition(_influencesSum);
    own->SetLocalRotation(_originalRotation);
    _shakeRoutine = {};
    _moving = false;
    // Called last, with _moving already false, so a callback that calls Shake gets a fresh
    // movement routine.
    if (OnShakeCompleted) OnShakeCompleted();
}

}  // namespace Vantor

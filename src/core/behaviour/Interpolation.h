#pragma once
// Fixed-step interpolation: objects moved in fixed steps are shown between their last two
// step poses. One `InterpolationController` in the scene measures how far the frame is past
// the newest step; each interpolated object carries an `InterpolatedTransform` and an
// `InterpolatedTransformUpdater`.
//
// Within a fixed step the controller runs first, then the transform's restore (the object
// back at its true pose), then the code that moves the object, then the updater that records
// the new pose; within a frame the controller comes before the transforms. The constructors
// set these execution orders (controller -1000, transform -500, updater 1000). Main thread only.
#include <array>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

class InterpolationController : public Engine::Behaviour {
public:
    InterpolationController();

    std::array<float, 2> m_lastFixedUpdateTimes{};
    int m_newTimeIndex = 0;
    static float m_interpolationFactor;
    static float InterpolationFactor() { return m_interpolationFactor; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // 1 when the two step times are equal, else (now - newer) / (newer - older).
    static float Factor(float newer, float older, float now);
};

class InterpolatedTransform : public Engine::Behaviour {
public:
    struct Pose {
        Engine::Vector3 position;
        Engine::Quaternion rotation;
        Engine::Vector3 scale{1, 1, 1};
    };

    InterpolatedTransform();

    std::array<Pose, 2> m_lastTransforms{};
    int m_newTransformIndex = 0;

    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    // A fixed step has passed: the newest slot flips and takes the object's current pose.
    void LateFixedUpdate();

private:
    Pose Current() const;
};

class InterpolatedTransformUpdater : public Engine::Behaviour {
public:
    InterpolatedTransformUpdater();

    // The object's InterpolatedTransform, fetched when the updater wakes (null without one).
    std::weak_ptr<InterpolatedTransform> m_interpolatedTransform;

    void Awake() override;
    void FixedUpdate() override;
};

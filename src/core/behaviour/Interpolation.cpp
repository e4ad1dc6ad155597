/*
 * Blends objects between two stored poses on every frame, so that movement made in fixed steps
 * looks continuous. The controller and each transform keep two slots and an index to the newer
 * one; a step flips the index and overwrites the older slot. The blend factor reaches the
 * transforms through one static float, so the controller has to compute it earlier in the frame.
 */
#include "core/behaviour/Interpolation.h"

#include <mutex>

#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using Engine::Quaternion;
using Engine::Vector3;

namespace {
void SetOrders() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::Loop::SetExecutionOrder<InterpolationController>(-1000);
        Engine::Loop::SetExecutionOrder<InterpolatedTransform>(-500);
        Engine::Loop::SetExecutionOrder<InterpolatedTransformUpdater>(1000);
    });
}
}  // namespace

float InterpolationController::m_interpolationFactor = 0;

InterpolationController::InterpolationController() { SetOrders(); }

void InterpolationController::Start() {
    m_lastFixedUpdateTimes = {0, 0};
    m_newTimeIndex = 0;
}

void InterpolationController::FixedUpdate() {
    m_newTimeIndex = 1 - m_newTimeIndex;
    m_lastFixedUpdateTimes[m_newTimeIndex] = Engine::Time::time();
}

void InterpolationController::Update() {
    float newer = m_lastFixedUpdateTimes[m_newTimeIndex];
    float older = m_lastFixedUpdateTimes[1 - m_newTimeIndex];
    m_interpolationFactor = Factor(newer, older, Engine::Time::time());
}

float InterpolationController::Factor(float newer, float older, float now) {
    // Both slots hold 0 until the first step; returning 1 shows the newest pose and avoids a
    // division by zero.
    if (newer == older) return 1;
    // With steps at 0.02 and 0.04 and the frame at 0.05, this is 0.01 / 0.02 = 0.5, halfway
    // between the poses.
    return (now - newer) / (newer - older);
}

InterpolatedTransform::InterpolatedTransform() { SetOrders(); }

InterpolatedTransform::Pose InterpolatedTransform::Current() const {
    auto t = transform();
    return {t->localPosition(), t->localRotation(), t->localScale()};
}

void InterpolatedTransform::OnEnable() {
    Pose p = Current();
    // Equal slots keep an object that is enabled again from sliding out of a pose stored before it
    // was disabled.
    m_lastTransforms = {p, p};
    m_newTransformIndex = 0;
}

void InterpolatedTransform::FixedUpdate() {
    // Update leaves a blended pose on the object; the recorded one goes back so that movement code
    // builds on it.
    const Pose& p = m_lastTransforms[m_newTransformIndex];
    auto t = transform();
    t->SetLocalPosition(p.position);
    t->SetLocalRotation(p.rotation);
    t->SetLocalScale(p.scale);
}

void InterpolatedTransform::LateFixedUpdate() {
    m_newTransformIndex = 1 - m_newTransformIndex;
    m_lastTransforms[m_newTransformIndex] = Current();
}

void InterpolatedTransform::Update() {
    float f = InterpolationController::InterpolationFactor();
    const Pose& newest = m_lastTransforms[m_newTransformIndex];
    const Pose& old = m_lastTransforms[1 - m_newTransformIndex];
    auto t = transform();
    t->SetLocalPosition(Vector3::Lerp(old.position, newest.position, f));
    t->SetLocalRotation(Quaternion::Slerp(old.rotation, newest.rotation, f));
    t->SetLocalScale(Vector3::Lerp(old.scale, newest.scale, f));
}

InterpolatedTransformUpdater::InterpolatedTransformUpdater() { SetOrders(); }

void InterpolatedTransformUpdater::Awake() {
    m_interpolatedTransform = sceneObject()->FindComponent<InterpolatedTransform>();
}

void InterpolatedTransformUpdater::FixedUpdate() {
    if (auto it = m_interpolatedTransform.lock(); it && it->IsAlive()) it->LateFixedUpdate();
}

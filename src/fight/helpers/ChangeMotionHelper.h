#pragma once
// The velocity and facing formulas the fight scripts share (angles in degrees, values FP).
#include <atomic>
#include <cstdint>
#include <memory>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QnVector2.h"
#include "platform/engine/SharedSlot.h"

class ChangeMotionHelper {
public:
    using FP = Quendal::FP;
    using QnVector2 = Quendal::QnVector2;

    // Set by Init, cleared by Clear; the formulas do not draw from it. Never destroyed (a
    // detached fight thread may still use it at exit); safe to use from both script threads.
    static Engine::SharedSlot<Quendal::QnRandom>& random;

    static void Init(std::shared_ptr<Quendal::QnRandom> tsRandom);
    static void Clear();

    // result = (size cos a, size sin a) + casterVelocity * extraSpeedPercent, divided by mass
    // when isImpulse, times totalSpeed. 1 when the serialised x of result is at least 1, else -1.
    static int32_t ChangeVelocity(FP velocityAngle, FP velocitySize, const QnVector2& casterVelocity,
                                  FP extraSpeedPercent, bool isImpulse, FP mass, FP totalSpeed, QnVector2& result);
    // speedInherit 1: |targetVelocity| + speedInt; 2: targetPower + speedInt; else speedInt.
    static void GetVelocitySize(int speedInherit, FP speedInt, const QnVector2& targetVelocity, FP targetPower,
                                FP& speed);
    static void GetAngleForward_0(FP velocityAngle, FP forwardAngle, FP& result);
    // The forward angle counts positive when direction is 1, negative otherwise.
    static void GetAngleForward_1(FP velocityAngle, FP forwardAngle, int direction, FP& result);
    // Moving right (the velocity angle within [270, 360) or [0, 90)) adds the forward angle;
    // moving left subtracts it.
    static void GetAngleForward_2(FP velocityAngle, FP forwardAngle, FP& result);
};

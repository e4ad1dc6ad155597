/*
 * Computes launch velocities, speeds and angles in fixed point, and holds a shared random
 * generator that Init sets and Clear drops. The calculations do not use that generator.
 */
#include "fight/helpers/ChangeMotionHelper.h"

#include "fight/quendal/QnMath.h"

using Quendal::FP;
using Quendal::QnMath;
using Quendal::QnVector2;

// The slot is allocated and never deleted, so it stays usable while other statics are destroyed at
// exit.
Engine::SharedSlot<Quendal::QnRandom>& ChangeMotionHelper::random = *new Engine::SharedSlot<Quendal::QnRandom>();

void ChangeMotionHelper::Init(std::shared_ptr<Quendal::QnRandom> tsRandom) { random.store(std::move(tsRandom)); }

void ChangeMotionHelper::Clear() { random.store(nullptr); }

// For angle 0, size 10, caster velocity (2, 0) and extra 0.5, x is about 11; an impulse with mass
// 2 makes it 5.5, and totalSpeed 2 brings it back to 11. The return value is the horizontal
// direction, where zero counts as -1.
int32_t ChangeMotionHelper::ChangeVelocity(FP velocityAngle, FP velocitySize, const QnVector2& casterVelocity,
                                           FP extraSpeedPercent, bool isImpulse, FP mass, FP totalSpeed,
                                           QnVector2& result) {
    FP a = velocityAngle * FP::Deg2Rad;
    QnVector2 v(velocitySize * FP::Cos(a), velocitySize * FP::Sin(a));
    v = v + casterVelocity * extraSpeedPercent;
    if (isImpulse) v = v / mass;
    v = v * totalSpeed;
    result = v;
    return v.x.RawValue() >= 1 ? 1 : -1;
}

void ChangeMotionHelper::GetVelocitySize(int speedInherit, FP speedInt, const QnVector2& targetVelocity,
                                         FP targetPower, FP& speed) {
    if (speedInherit == 1) speed = targetVelocity.magnitude() + speedInt;
    else if (speedInherit == 2) speed = targetPower + speedInt;
    else speed = speedInt;
}

void ChangeMotionHelper::GetAngleForward_0(FP velocityAngle, FP forwardAngle, FP& result) {
    result = QnMath::NormalizeAngle(velocityAngle + forwardAngle);
}

void ChangeMotionHelper::GetAngleForward_1(FP velocityAngle, FP forwardAngle, int direction, FP& result) {
    FP s = direction == 1 ? FP::One : -FP::One;
    result = QnMath::NormalizeAngle(velocityAngle + forwardAngle * s);
}

void ChangeMotionHelper::GetAngleForward_2(FP velocityAngle, FP forwardAngle, FP& result) {
    FP a = QnMath::Repeat(velocityAngle + FP(360), FP(360));
    // Headings in the left half subtract the offset, which mirrors the right half: with an offset
    // of 20, 30 becomes 50 and 150 becomes 130.
    FP b = (a >= FP(270) || a < FP(90)) ? a + forwardAngle : a - forwardAngle;
    result = QnMath::NormalizeAngle(QnMath::Repeat(b, FP(360)));
}

/*
 * Computes interpolation curves, powers and logarithms, limited steps towards a target, and
 * wrapped angles. The angle functions work in degrees and rest on Repeat, while SmoothStep is a
 * special case of Hermite. Results taken from the standard library pass through FP::checkMax
 * before they become an FP.
 */
#include "fight/quendal/QnMath.h"

#include <cmath>

namespace Quendal {

FP QnMath::Clamp(FP value, FP min, FP max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Zero tangents reduce Hermite to a blend by 3t^2 - 2t^3: from 0 to 10 at 0.25 the blend is
// 0.15625 and the result 1.5625.
FP QnMath::SmoothStep(FP value1, FP value2, FP amount) {
    FP t = Clamp01(amount);
    return Hermite(value1, FP::Zero, value2, FP::Zero, t);
}

FP QnMath::Hermite(FP value1, FP tangent1, FP value2, FP tangent2, FP amount) {
    FP s = amount, s2 = s * s, s3 = s2 * s;
    // The ends are returned exactly, free of the polynomial's rounding; amounts outside 0 to 1 are
    // not clamped.
    if (amount == FP::Zero) return value1;
    if (amount == FP::One) return value2;
    return (FP::Two * value1 - FP::Two * value2 + tangent2 + tangent1) * s3 +
           (FP::Three * value2 - FP::Three * value1 - FP::Two * tangent1 - tangent2) * s2 + tangent1 * s + value1;
}

// The curve runs from value2 at amount 0 to value3 at amount 1; value1 and value4 only shape the
// slopes there.
FP QnMath::CatmullRom(FP value1, FP value2, FP value3, FP value4, FP amount) {
    FP s2 = amount * amount, s3 = s2 * amount;
    return FP::Half * (FP::Two * value2 + (value3 - value1) * amount +
                       (FP::Two * value1 - FP(5) * value2 + FP::Four * value3 - value4) * s2 +
                       (FP::Three * value2 - value1 - FP::Three * value3 + value4) * s3);
}

FP QnMath::Barycentric(FP value1, FP value2, FP value3, FP amount1, FP amount2) {
    return value1 + (value2 - value1) * amount1 + (value3 - value1) * amount2;
}

FP QnMath::Pow2(FP v) {
    if (v > FP::Log2Max) return FP::MaxValue;
    if (v < FP::Log2Min) return FP::Zero;
    return FP(FP::checkMax(std::exp2(v._floatValue)));
}

FP QnMath::Log2(FP v) { return FP(FP::checkMax(std::log2(v._floatValue))); }

FP QnMath::Ln(FP v) { return FP(FP::checkMax(std::log(v._floatValue))); }

FP QnMath::Pow(FP b, FP exp) { return FP(FP::checkMax(std::pow(b._floatValue, exp._floatValue))); }

FP QnMath::MoveTowards(FP current, FP target, FP maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Gives the shorter way round, above -180 and up to 180: from 350 to 10, Repeat turns -340 into
// 20.
FP QnMath::DeltaAngle(FP current, FP target) {
    FP delta = Repeat(target - current, FP(360));
    if (delta > FP(180)) delta = delta - FP(360);
    return delta;
}

FP QnMath::MoveTowardsAngle(FP current, FP target, FP maxDelta) {
    FP delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The target is restated next to current, so the result may pass 360: from 350 towards 10 the
    // target becomes 370, and a step of 5 gives 355.
    target = current + delta;
    return MoveTowards(current, target, maxDelta);
}

FP QnMath::SmoothDamp(FP current, FP target, FP& currentVelocity, FP smoothTime, FP maxSpeed, FP deltaTime) {
    smoothTime = Max(FP(0.0001f), smoothTime);
    FP omega = FP::Two / smoothTime;
    FP x = omega * deltaTime;
    // A rational approximation of e^-x, the decay of a critically damped spring.
    FP exp = FP::One / (FP::One + x + FP(0.48f) * x * x + FP(0.235f) * x * x * x);
    FP change = current - target;
    FP originalTo = target;
    FP maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    FP temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    FP output = target + (change + temp) * exp;
    // True when the step has gone past the real target, which was saved before the speed limit
    // moved target; the value then snaps to it and the velocity drops to zero.
    if ((originalTo - current > FP::Zero) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

// Floor rounds downwards, so negative input wraps too: -30 with length 360 gives 330.
FP QnMath::Repeat(FP t, FP length) { return t - Floor(t / length) * length; }

void QnMath::Repeat(FP t, FP length, FP& result) { result = FP::FromRaw(Repeat(t, length).RawValue()); }

FP QnMath::NormalizeAngle(FP angle) {
    FP a = Repeat(angle, FP(360));
    // The range is -180 up to but not including 180, so 180 becomes -180, whereas DeltaAngle keeps
    // 180.
    if (a >= FP(180)) return a - FP(360);
    return a;
}

void QnMath::NormalizeAngle(FP angle, FP& result) { result = FP::FromRaw(NormalizeAngle(angle).RawValue()); }

}  // namespace Quendal

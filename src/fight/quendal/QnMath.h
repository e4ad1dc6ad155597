/*
 * Offers stateless scalar math on FP through static functions and constants. The short functions
 * forward to FP or combine Clamp01, Max and Abs in place, and the longer curves and angle
 * functions are defined in the source file. Callers hold any state themselves, such as the
 * velocity that SmoothDamp updates.
 */
#pragma once
// Static math on FP, built on the FP rules.
#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

class QnMath {
public:
    static const FP Pi, PiOver2, Epsilon, Deg2Rad, Rad2Deg, Infinity;

    static FP Sqrt(FP v) { return FP::Sqrt(v); }
    static FP Max(FP a, FP b) { return a > b ? a : b; }
    static FP Max(FP a, FP b, FP c) { return Max(Max(a, b), c); }
    static FP Min(FP a, FP b) { return a < b ? a : b; }
    static FP Clamp(FP value, FP min, FP max);
    static FP Clamp01(FP value) { return Clamp(value, FP::Zero, FP::One); }
    // Radians, unlike DeltaAngle, MoveTowardsAngle and NormalizeAngle, which wrap at 360 degrees.
    static FP Sin(FP v) { return FP::Sin(v); }
    static FP Cos(FP v) { return FP::Cos(v); }
    static FP Tan(FP v) { return FP::Tan(v); }
    static FP Asin(FP v) { return FP::Asin(v); }
    static FP Acos(FP v) { return FP::Acos(v); }
    static FP Atan(FP v) { return FP::Atan(v); }
    static FP Atan2(FP y, FP x) { return FP::Atan2(y, x); }
    static FP Floor(FP v) { return FP::Floor(v); }
    static FP Ceiling(FP v) { return FP::Ceiling(v); }
    static FP Round(FP v) { return FP::Round(v); }
    static FP Sign(FP v) { return FP(FP::Sign(v)); }
    static FP Abs(FP v) { return FP::Abs(v); }
    // Never extrapolates, because t is clamped: from 10 to 20, t = 1.5 gives 20.
    static FP Lerp(FP a, FP b, FP t) { return a + (b - a) * Clamp01(t); }
    // Also works on a falling range: a = 10, b = 0 and value 7.5 give -2.5 / -10 = 0.25. Equal
    // ends make the divisor zero.
    static FP InverseLerp(FP a, FP b, FP value) { return Clamp01((value - a) / (b - a)); }
    static FP SmoothStep(FP value1, FP value2, FP amount);
    static FP Hermite(FP value1, FP tangent1, FP value2, FP tangent2, FP amount);
    static FP CatmullRom(FP value1, FP value2, FP value3, FP value4, FP amount);
    static FP Barycentric(FP value1, FP value2, FP value3, FP amount1, FP amount2);
    static FP Distance(FP a, FP b) { return Abs(a - b); }
    static FP Pow2(FP v);
    static FP Log2(FP v);
    static FP Ln(FP v);
    static FP Log(FP v) { return Ln(v); }
    static FP Pow(FP b, FP exp);
    // A negative maxDelta moves away from the target.
    static FP MoveTowards(FP current, FP target, FP maxDelta);
    static FP MoveTowardsAngle(FP current, FP target, FP maxDelta);
    static FP DeltaAngle(FP current, FP target);
    // currentVelocity is read and written, so keep one variable for each smoothed value and pass
    // it again on the next call.
    static FP SmoothDamp(FP current, FP target, FP& currentVelocity, FP smoothTime, FP maxSpeed, FP deltaTime);
    static FP Repeat(FP t, FP length);
    static void Repeat(FP t, FP length, FP& result);
    static FP NormalizeAngle(FP angle);
    static void NormalizeAngle(FP angle, FP& result);
};

// Being inline, these definitions can sit in a header that many source files include.
inline constexpr FP QnMath::Pi = FP::Pi;
inline constexpr FP QnMath::PiOver2 = FP::PiOver2;
inline constexpr FP QnMath::Epsilon = FP::Epsilon;
inline constexpr FP QnMath::Deg2Rad = FP::Deg2Rad;
inline constexpr FP QnMath::Rad2Deg = FP::Rad2Deg;
inline constexpr FP QnMath::Infinity = FP::MaxValue;

}  // namespace Quendal

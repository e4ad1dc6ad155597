#pragma once
// The float tolerance of the geometry: the smallest positive float the processor keeps (denormals
// are kept here) and the relative comparison built on it.
#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor::Algorithm {

inline constexpr float kFloatEpsilon = std::numeric_limits<float>::denorm_min();

// |a - b| < max(1e-6 * max(|a|, |b|), 8 * epsilon).
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloatEpsilon * 8.0f);
}

}  // namespace Vantor::Algorithm

#pragma once
// The engine's random numbers: one generator for the main thread, seedable (tests).
#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [min, max] (floats) or [min, max) (integers; min when max <= min).
    static float Range(float min, float max);
    static int Range(int min, int max);
};

}  // namespace Engine

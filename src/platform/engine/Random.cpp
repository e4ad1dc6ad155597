/*
 * Draws all random numbers from one shared generator, seeded from the system on first use and
 * reseeded by InitState to repeat a sequence.
 */
#include "platform/engine/Random.h"

#include <random>

namespace Engine {

namespace {
std::mt19937& Gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Gen().seed(seed); }

// A double just below 1 can round to 1.0f here.
float Random::value() { return static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(Gen())); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Gen());
}

}  // namespace Engine

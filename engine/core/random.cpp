/*
 * Draws from the one seeded generator; an empty range returns its lower bound without advancing
 * it.
 */
#include "engine/core/random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends: Range(0, 3) draws from 0 to 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(engine_);
}

} // namespace engine

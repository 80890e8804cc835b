#pragma once
// The world's random draws: one seeded generator, so a run with a given seed replays exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }
    // A whole number with minInclusive <= n < maxExclusive (minInclusive when the range is empty).
    int Range(int minInclusive, int maxExclusive);
    // A number with min <= x <= max.
    float Range(float min, float max);
    // A number in [0, 1].
    float value() { return Range(0.0f, 1.0f); }
    std::mt19937& engine() { return engine_; }

private:
    std::mt19937 engine_;
};

} // namespace engine

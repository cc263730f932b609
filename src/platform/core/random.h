// Uniform random numbers for game code. Seedable (--seed N) so that runs can be reproduced.
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    /// A whole number from `minInclusive` up to one less than `maxExclusive`; `minInclusive`
    /// when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// A float in [0, 1].
    static float value();
    /// A float in [min, max].
    static float range(float min, float max);
    static void seed(uint64_t seed);
    /// Seeds from the operating system's entropy.
    static void seedRandomly();
};

}  // namespace engine

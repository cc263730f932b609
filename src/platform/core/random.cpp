/*
 * Draws integers and floats from one shared generator with a fixed starting seed, so a run that
 * never reseeds repeats its sequence. Integer and float draws advance the same state, so one extra
 * draw shifts those after it.
 */
#include "platform/core/random.h"

#include <random>
#include "platform/core/program_reset.h"

namespace engine {
namespace {
std::mt19937_64& engineRng() {
    static std::mt19937_64 rng{0x5eed};
    return rng;
}
}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Rejection sampling: unbiased and the same on every standard library.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // The limit is a multiple of span, so each remainder is equally likely. For span 10,
    // UINT64_MAX % 10 is 5, and the top six raw values are drawn again.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = engineRng()();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::value() {
    // Keeps the top 24 bits, which a float holds exactly; the largest, 16777215, divided by itself
    // gives 1.0.
    return static_cast<float>(engineRng()() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

void Random::seed(uint64_t s) {
    engineRng().seed(s);
}

void Random::seedRandomly() {
    std::random_device rd;
    engineRng().seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

namespace {
const bool kReset = ProgramReset::add("Random", {}, [] { Random::seed(0x5eed); });
}  // namespace

}  // namespace engine

#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::beginFrame(float realDelta, float scaledDelta) {
    s_.unscaledDeltaTime = realDelta;
    s_.deltaTime = scaledDelta;
    s_.realTime += realDelta;
    s_.time += scaledDelta;
    ++s_.frameCount;
}

FrameClock::Tick FrameClock::advance(float realSeconds, float timeScale) {
    Tick t;
    t.realDelta = std::clamp(realSeconds, 0.0f, kMaxFrame);
    t.scaledDelta = t.realDelta * std::max(timeScale, 0.0f);
    // The accumulator is fed in game time; a tiny epsilon keeps 0.02 + 0.02 + ... from losing a
    // step to rounding.
    accumulator_ += t.scaledDelta;
    constexpr double step = Time::kFixedDeltaTime;
    while (accumulator_ + 1e-9 >= step && t.steps < kMaxSteps) {
        accumulator_ -= step;
        ++t.steps;
    }
    if (t.steps == kMaxSteps && accumulator_ >= step) accumulator_ = std::fmod(accumulator_, step);
    if (accumulator_ < 0) accumulator_ = 0;
    t.alpha = static_cast<float>(accumulator_ / step);
    return t;
}

}  // namespace engine

// Game time and real time as the frame loop sees them.
//
// Game time advances by real time × the global time scale. Game code reads these values, never
// the wall clock, so tests and headless runs can fast-forward.
#pragma once

#include <cstdint>

namespace engine {

namespace detail {
struct TimeState {
    double time = 0;
    double realTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};
}  // namespace detail

class Time {
  public:
    /// Length of one physics step, in seconds of game time.
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Seconds of game time since the program started.
    static double time() { return s_.time; }
    /// Seconds of real time since the program started (unaffected by the time scale).
    static double realTime() { return s_.realTime; }
    /// Game seconds of this frame; inside a physics step hook, the step length.
    static float deltaTime() { return s_.inFixedStep ? kFixedDeltaTime : s_.deltaTime; }
    /// Real seconds of this frame.
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float timeScale() { return s_.timeScale; }
    /// Negative values are clamped to 0.
    static void setTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    /// Number of frames started since the program started.
    static uint64_t frameCount() { return s_.frameCount; }
    static bool inFixedStep() { return s_.inFixedStep; }

    // Driven by the frame loop only.
    static void beginFrame(float realDelta, float scaledDelta);
    static void setInFixedStep(bool on) { s_.inFixedStep = on; }
    static void resetForTest() { s_ = detail::TimeState{}; }

  private:
    static inline detail::TimeState s_{};
};

/// Turns the real length of a frame into game time and a number of fixed physics steps.
/// Pure: no clock of its own, so its behaviour can be tested exactly.
class FrameClock {
  public:
    struct Tick {
        float realDelta = 0;    ///< seconds, after the catch-up cap
        float scaledDelta = 0;  ///< seconds of game time this frame
        int steps = 0;          ///< physics steps to run this frame
        float alpha = 0;        ///< leftover fraction of a step, for interpolation
    };

    /// Frames longer than this (a debugger stop, a slow load) are cut to it, seconds.
    static constexpr float kMaxFrame = 0.25f;
    /// At most this many physics steps in one frame; the rest of the backlog is dropped.
    static constexpr int kMaxSteps = 8;

    Tick advance(float realSeconds, float timeScale);
    void reset() { accumulator_ = 0; }
    double accumulator() const { return accumulator_; }

  private:
    double accumulator_ = 0;
};

}  // namespace engine

// Start-up and the main loop: options, backends chosen once, the frame loop until quit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/display.h"

namespace engine {

class ScriptRunner;

/// What a short look at the machine found, once the window's OpenGL context exists.
struct MachineProbe {
    std::string renderer;  ///< the OpenGL renderer's name, e.g. "llvmpipe (LLVM 15.0.7, 256 bits)"
    int cores = 0;         ///< processor cores this process may run on
    /// Milliseconds a fixed piece of drawing-like arithmetic took on one core, the best of a
    /// few runs: about 2 on a recent desktop processor.
    double workMs = 0;
};

/// A graphics quality for a machine, with the reason in a few words for the log.
struct QualityPick {
    GraphicsQuality quality = GraphicsQuality::High;
    std::string reason;
};

/// The level that should hold 60 frames a second on the machine: High on a graphics card,
/// Medium on a software renderer, one level lower when the processor is slow for it.
QualityPick pickQuality(const MachineProbe& probe);

struct AppOptions {
    bool headless = false;
    std::string dataDir;     ///< empty: the default data directory
    std::string scriptPath;  ///< empty: no script
    std::optional<uint64_t> seed;
    std::string startScene;  ///< empty: the scene with build index 0
    /// Headless: run in real time instead of as fast as possible.
    bool realtime = false;
    /// Stop after this many frames and print the frames per second (0: no limit).
    int benchFrames = 0;
    /// Stop after this many seconds of game time (0: no limit).
    double maxSeconds = 0;
    /// Headless: random input for this many seconds of game time (0: none); a quit of the game
    /// starts it over at its first scene. Seeded by `seed`.
    double monkeySeconds = 0;
};

/// The figures of a --bench-frames run, told the end of every frame; one line at the end.
class BenchStats {
  public:
    /// The first frames compile shaders and fill caches; the steady rate is counted after them.
    static constexpr int kWarmUpFrames = 60;
    /// The share of slow frames, the longest frame and the processor time per frame count
    /// the frames that end after the first second.
    static constexpr double kSettleSeconds = 1.0;
    static constexpr double kSlowFrameSeconds = 0.020;

    /// `at`: seconds since the loop began; `cpuSeconds`: the process's processor time so far.
    void frameEnded(double at, double cpuSeconds);
    /// "bench: 600 frames in 10.02 s, 59.9 fps; steady 60.0 fps after the first 60; over 20 ms
    /// 0.3 %, longest 24.1 ms, first frame 0.21 s, cpu 11.2 ms/frame". `firstFrameSeconds`:
    /// from the launch to the first frame on screen.
    std::string line(double firstFrameSeconds) const;

  private:
    int frames_ = 0;
    double lastAt_ = 0, warmedUpAt_ = 0;
    int settled_ = 0, slow_ = 0;
    double longest_ = 0, settledCpuFrom_ = 0, cpuNow_ = 0;
};

struct AppHooks {
    /// After settings and preferences are loaded, before the window and the devices open: the
    /// player's display, sound and input choices.
    std::function<void()> beforeDevices;
    /// After the devices open, before the first scene. `probe` looks at the machine (in a few
    /// hundredths of a second; call it only when the answer is needed); it finds nothing in a
    /// headless run.
    std::function<void(const std::function<std::optional<MachineProbe>()>& probe)> afterDevices;
    /// After settings and preferences are loaded, before the first scene.
    std::function<void()> beforeFirstScene;
    /// Adds the game's own script commands.
    std::function<void(ScriptRunner&)> addScriptCommands;
};

/// Runs the game until it quits; returns the process exit status: 0 normally, 1 for a start-up
/// failure, 2 for a script error (or a button that refused the monkey's click).
int runGame(const AppOptions& options, const AppHooks& hooks);

}  // namespace engine

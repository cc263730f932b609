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

// Start-up and the main loop: options, backends chosen once, the frame loop until quit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class ScriptRunner;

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
    /// After settings and preferences are loaded, before the first scene.
    std::function<void()> beforeFirstScene;
    /// Adds the game's own script commands.
    std::function<void(ScriptRunner&)> addScriptCommands;
};

/// Runs the game until it quits; returns the process exit status: 0 normally, 1 for a start-up
/// failure, 2 for a script error (or a button that refused the monkey's click).
int runGame(const AppOptions& options, const AppHooks& hooks);

}  // namespace engine

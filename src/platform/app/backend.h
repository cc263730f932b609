// The device side of the frame loop, chosen once at start-up: a window with GPU, speakers and
// input devices, or nothing at all (headless, on a virtual clock).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/app/game_app.h"

namespace engine {

class Backend {
  public:
    virtual ~Backend() = default;
    /// Handles pending window and device events; false once the window has been closed.
    virtual bool pumpEvents() = 0;
    /// Step 1 of the frame: input devices (or the script's keys) into the input state.
    virtual void readInput(float dt) = 0;
    /// Real seconds that the coming frame stands for.
    virtual float frameSeconds() = 0;
    /// Step 8 of the frame.
    virtual void render() = 0;
    /// Sleeps to the frame cap (never busy-waits). Headless runs at full speed return at once.
    virtual void waitForNextFrame() = 0;
    /// The renderer, the cores and a short timed workload; nothing where nothing is drawn.
    virtual std::optional<MachineProbe> probeMachine() { return std::nullopt; }
};

/// Frames of a fixed length (the "headless_fps" setting); in real time if asked.
std::unique_ptr<Backend> makeHeadlessBackend(bool realtime);
/// The window, renderer, sound and input devices; nullptr (with the reason) when no window can
/// be opened.
std::unique_ptr<Backend> makeWindowBackend(std::string& why);

}  // namespace engine

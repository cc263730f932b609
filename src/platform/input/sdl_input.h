// The SDL adapter of the input module. The window module pulls events from SDL and hands each
// one to handleSdlEvent; the engine then calls Input::beginFrame as usual.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/input_source.h"

union SDL_Event;

namespace engine {

/// Opens and closes game controllers for SdlInputSource: SDL's controller API in the game, a fake
/// in tests, so that hot-plug sequences can be replayed with no device.
class GamepadOpener {
  public:
    virtual ~GamepadOpener() = default;
    /// Opens the controller at SDL's device index (the `which` of a device-added event) and
    /// returns its joystick instance id (the `which` of every later event), or -1 on failure.
    virtual int32_t open(int deviceIndex) = 0;
    virtual void close(int32_t instanceId) = 0;
};

class SdlInputSource final : public InputSource {
  public:
    /// Uses SDL's controller API and starts SDL's game-controller subsystem, which announces the
    /// pads already plugged in as device-added events. Create on the main thread.
    SdlInputSource();
    explicit SdlInputSource(std::unique_ptr<GamepadOpener> opener);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// Takes keyboard, mouse, text, controller and window-focus events, in the order SDL gave
    /// them; ignores the rest. Losing focus releases everything held.
    void handleSdlEvent(const SDL_Event& event);

    void poll(double dtSeconds, InputState& out) override;

  private:
    std::unique_ptr<GamepadOpener> opener_;
    InputFrameBuilder builder_;
    std::vector<int32_t> opened_;  // instance ids this source must close
};

}  // namespace engine

// Input for headless runs and tests: a script says what is pressed, for how long, and where the
// axes stand. Every call takes effect at the next Input::beginFrame, in call order.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/input/input_source.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
  public:
    /// Down in the next frame and up in the one after: one frame of getKeyDown, then getKeyUp.
    void press(Key key);
    /// Down from the next frame until `seconds` of frame time have passed since it went down,
    /// so at 0.1 s frames hold(k, 0.5) is held for 5 frames. At least one frame.
    void hold(Key key, double seconds);
    /// Down from the next frame until release().
    void hold(Key key);
    void release(Key key);
    /// Releases every key, mouse button and pad button, and centres the virtual axes.
    void releaseAll();

    /// Sets the virtual "Horizontal" or "Vertical" axis (-1..1), kept until changed. Returns
    /// false, changing nothing, for any other name.
    bool setAxis(std::string_view name, float value);

    /// A scripted pad, so that pad paths (dead zone, triggers, "Jump" on A) run headless too.
    void connectGamepad();
    void disconnectGamepad();
    void press(GamepadButton button);
    void hold(GamepadButton button, double seconds);
    void hold(GamepadButton button);
    void release(GamepadButton button);
    /// Raw value, as a real pad would report it (the dead zone still applies).
    void setGamepadAxis(GamepadAxis axis, float value);

    void moveMouse(Vec2 position);
    void click(MouseButton button);
    void hold(MouseButton button);
    void release(MouseButton button);
    void scroll(Vec2 notches);
    void type(std::string_view utf8);

    void poll(double dtSeconds, InputState& out) override;

  private:
    // A key, mouse button or pad button.
    struct Control {
        enum class Kind : uint8_t { Key, Mouse, Pad } kind;
        uint8_t code;
        bool operator==(const Control&) const = default;
    };
    struct Timer {
        Control control;
        double elapsed;
        double duration;
    };
    static constexpr int32_t kPadId = 1;

    void down(Control c);
    void up(Control c);
    void startTimer(Control c, double seconds);
    void stopTimer(Control c);
    static Control of(Key k) { return {Control::Kind::Key, static_cast<uint8_t>(k)}; }
    static Control of(MouseButton b) { return {Control::Kind::Mouse, static_cast<uint8_t>(b)}; }
    static Control of(GamepadButton b) { return {Control::Kind::Pad, static_cast<uint8_t>(b)}; }
    /// seconds < 0: until released.
    void holdControl(Control c, double seconds);
    void releaseControl(Control c);
    void later(std::function<void()> step) { pending_.push_back(std::move(step)); }

    InputFrameBuilder builder_;
    std::vector<std::function<void()>> pending_;
    std::vector<Timer> timers_;
    Vec2 virtualAxes_;
};

}  // namespace engine

// The game's view of input: what is held, what was pressed this frame, and the named axes and
// buttons the driving code reads.
//
// The engine calls Input::beginFrame once per frame, before anything reads input; "down" and
// "up" edges are true for exactly that one frame. Main thread only.
//
// Named axes, each -1..1:
//   "Horizontal"  the keys bound to left and right (InputBindings: Left/Right arrows and A/D to
//                 start with); the gamepad's left stick X.
//   "Vertical"    the keys bound to throttle and brake (Up/Down arrows and W/S to start with);
//                 the gamepad's left stick Y (pushed forward is +1) and the triggers (right
//                 trigger minus left trigger).
// Keys move getAxis toward their target at kAxisRatePerSecond, so keyboard steering takes a
// third of a second to reach full lock and as long to centre; pushing the other way first drops
// to 0. Pad values pass a dead zone and are not smoothed. Of keyboard, pad and the virtual axes
// (InputState::virtualAxes), the one furthest from 0 wins.
// Named buttons:
//   "Jump"        the keys bound to the handbrake (Space to start with), or the gamepad's south
//                 button (A).
// Keyboard and pad each take part in the named axes and buttons only while they are set to
// drive (setDrivingDevices); the raw key and pad queries always answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/input/input_source.h"
#include "platform/input/input_state.h"

namespace engine {

class Input {
  public:
    /// Units of axis value per second that keys move getAxis by.
    static constexpr float kAxisRatePerSecond = 3.0f;
    /// Stick values closer to 0 than this read as 0; the rest is rescaled to reach 1. The
    /// player can set it from kMinStickDeadZone to kMaxStickDeadZone.
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kMinStickDeadZone = 0.05f;
    static constexpr float kMaxStickDeadZone = 0.5f;
    static constexpr float kTriggerDeadZone = 0.1f;
    static constexpr float kMinSteeringSensitivity = 0.5f;
    static constexpr float kMaxSteeringSensitivity = 2.0f;

    /// Chosen once at start-up; not owned, must outlive its use. nullptr reads as no input.
    static void setSource(InputSource* source);
    static InputSource* source();

    /// Reads the source into this frame's state and moves the smoothed axes on by `dtSeconds`
    /// (real seconds since the previous frame).
    static void beginFrame(double dtSeconds);

    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);

    /// Smoothed axis in -1..1; 0 for a name not listed above (reported once per name).
    static float getAxis(std::string_view name);
    /// The same without keyboard smoothing: keys give exactly -1, 0 or 1.
    static float getAxisRaw(std::string_view name);
    /// false for a name not listed above (reported once per name).
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);

    static bool getMouseButton(MouseButton button);
    static bool getMouseButtonDown(MouseButton button);
    static bool getMouseButtonUp(MouseButton button);
    /// Pixels from the window's top-left corner.
    static Vec2 mousePosition();
    static Vec2 mouseDelta();
    static Vec2 mouseWheel();
    /// UTF-8 text typed this frame.
    static const std::string& inputString();

    static bool gamepadConnected();
    static bool getGamepadButton(GamepadButton button);
    static bool getGamepadButtonDown(GamepadButton button);
    static bool getGamepadButtonUp(GamepadButton button);
    /// With the dead zone applied.
    static float getGamepadAxis(GamepadAxis axis);

    /// The sticks' dead zone, clamped to kMinStickDeadZone..kMaxStickDeadZone.
    static void setStickDeadZone(float deadZone);
    static float stickDeadZone();
    /// Steering sensitivity, 1 as it comes, clamped to kMinSteeringSensitivity..
    /// kMaxSteeringSensitivity. It scales how fast keys turn "Horizontal" and bends the stick's
    /// response (value^(1/sensitivity)), so full lock is reached either way.
    static void setSteeringSensitivity(float sensitivity);
    static float steeringSensitivity();
    /// Which devices drive: take part in the named axes and buttons and in readDriveInput.
    static void setDrivingDevices(bool keyboard, bool gamepad);
    static bool keyboardDrives();
    static bool gamepadDrives();

    /// The whole raw state of this frame.
    static const InputState& state();

    /// Receives the one-time report of an unknown axis or button name. The default writes it to
    /// standard error in debug builds and drops it in release builds.
    using Reporter = void (*)(std::string_view message);
    static void setReporter(Reporter reporter);

    /// Back to a fresh program: no source, nothing held, axes at 0, nothing reported yet.
    static void reset();
};

/// `value` with the dead zone cut out and the rest stretched back to the full range.
float applyDeadZone(float value, float deadZone);

}  // namespace engine

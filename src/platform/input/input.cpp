/*
 * Holds the input state of the current frame in one shared Globals and answers queries by reading
 * it. Once per frame beginFrame lets the source fill the state and then moves the keyboard part of
 * both axes toward what the bound keys ask for. An axis query returns the strongest of keyboard,
 * pad and virtual axis. The driving switches affect the axes and the "Jump" button, while the
 * plain key and pad queries ignore them. InputBindings supplies the keys of an action and calls
 * back into getKey and getKeyDown.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include "platform/core/program_reset.h"
#include "platform/input/bindings.h"

namespace engine {
namespace {

// Horizontal (0) and Vertical (1) index Globals::smoothed, which has two elements, so Unknown must
// be turned away before indexing.
enum class AxisId { Horizontal, Vertical, Unknown };
enum class ButtonId { Jump, Unknown };

void defaultReporter(std::string_view message) {
#ifndef NDEBUG
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
#else
    (void)message;
#endif
}

struct Globals {
    // Not owned: it is only stored and called, so it must stay alive until another source or
    // nullptr is set.
    InputSource* source = nullptr;
    InputState state;
    float smoothed[2] = {0, 0};  // keyboard part of each axis
    // Names already reported, axes and buttons together. std::less<> allows a lookup by
    // string_view without building a string.
    std::set<std::string, std::less<>> reported;
    Input::Reporter reporter = &defaultReporter;
    float stickDeadZone = Input::kStickDeadZone;
    float steeringSensitivity = 1.0f;
    bool keyboardDrives = true;
    bool gamepadDrives = true;
};

Globals& g() {
    static Globals globals;
    return globals;
}

void reportOnce(const char* kind, std::string_view name) {
    Globals& s = g();
    if (s.reported.contains(name)) return;
    // Recorded before the reporter is checked, so a name met while no reporter is set is not
    // reported later either. This keeps a query made every frame from flooding the log.
    s.reported.emplace(name);
    std::string message = std::string("Input: unknown ") + kind + " \"" + std::string(name) + "\"";
    if (s.reporter) s.reporter(message);
}

AxisId axisId(std::string_view name) {
    if (name == "Horizontal") return AxisId::Horizontal;
    if (name == "Vertical") return AxisId::Vertical;
    reportOnce("axis", name);
    return AxisId::Unknown;
}

ButtonId buttonId(std::string_view name) {
    if (name == "Jump") return ButtonId::Jump;
    reportOnce("button", name);
    return ButtonId::Unknown;
}

// Compares by magnitude and keeps the sign; on a tie the first argument wins, so stronger(0.5,
// -0.5) is 0.5.
float stronger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// Gives -1, 0 or 1. Opposite keys held together cancel to 0.
float keyTarget(AxisId axis) {
    if (!g().keyboardDrives) return 0.0f;
    auto on = [](DriveAction a) { return InputBindings::held(a) ? 1.0f : 0.0f; };
    if (axis == AxisId::Horizontal) return on(DriveAction::Right) - on(DriveAction::Left);
    return on(DriveAction::Throttle) - on(DriveAction::Brake);
}

/// Steering sensitivity as a response curve: above 1 a small push steers more, below 1 less;
/// full lock stays full lock.
float steeringCurve(float x) {
    // The exponent is 1 / s: with s = 2 a push of 0.25 becomes 0.5, with s = 0.5 it becomes
    // 0.0625. The sign is put back afterwards, because pow of a negative base with a fractional
    // exponent is NaN.
    float s = g().steeringSensitivity;
    if (s == 1.0f || x == 0.0f) return x;
    float v = std::pow(std::fabs(x), 1.0f / s);
    return x < 0 ? -v : v;
}

float padValue(const InputState& s, AxisId axis) {
    const GamepadState& pad = s.gamepad;
    if (!pad.connected || !g().gamepadDrives) return 0.0f;
    const float dz = g().stickDeadZone;
    if (axis == AxisId::Horizontal)
        return steeringCurve(applyDeadZone(pad.axis(GamepadAxis::LeftX), dz));
    float stick = applyDeadZone(pad.axis(GamepadAxis::LeftY), dz);
    // Both triggers form one signed value, right minus left, each with its dead zone removed
    // before the subtraction.
    float triggers = applyDeadZone(pad.axis(GamepadAxis::TriggerRight), Input::kTriggerDeadZone) -
                     applyDeadZone(pad.axis(GamepadAxis::TriggerLeft), Input::kTriggerDeadZone);
    return stronger(stick, triggers);
}

float virtualValue(const InputState& s, AxisId axis) {
    float v = axis == AxisId::Horizontal ? s.virtualAxes.x : s.virtualAxes.y;
    // Bounded before the strengths are compared; otherwise a virtual value of 3 would beat a full
    // key press and reach the caller.
    return std::clamp(v, -1.0f, 1.0f);
}

float moveToward(float value, float target, float step) {
    // Landing exactly on the target stops the value from overshooting and swinging around it.
    // `step` must not be negative.
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

}  // namespace

float applyDeadZone(float value, float deadZone) {
    float a = std::fabs(value);
    if (a <= deadZone) return 0.0f;
    // Rescales what lies beyond the dead zone so that the output starts at 0 at its edge instead
    // of jumping. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5. The dead zone must be below
    // 1 because of the division.
    float scaled = std::min(1.0f, (a - deadZone) / (1.0f - deadZone));
    return value < 0 ? -scaled : scaled;
}

void Input::setSource(InputSource* source) {
    g().source = source;
}

InputSource* Input::source() {
    return g().source;
}

void Input::beginFrame(double dtSeconds) {
    Globals& s = g();
    // A negative frame time counts as 0, which keeps the step below from turning negative.
    double dt = std::max(0.0, dtSeconds);
    // Has to come before the axis loop, because keyTarget reads the held keys from this state.
    // Without a source the state is emptied on each frame, so no key stays held.
    if (s.source)
        s.source->poll(dt, s.state);
    else
        s.state = InputState{};
    for (AxisId axis : {AxisId::Horizontal, AxisId::Vertical}) {
        // Sensitivity speeds up (or slows down) how fast keys turn the wheel.
        float rate = kAxisRatePerSecond * (axis == AxisId::Horizontal ? s.steeringSensitivity : 1);
        float step = static_cast<float>(rate * dt);
        float target = keyTarget(axis);
        float& v = s.smoothed[static_cast<int>(axis)];
        // With v = -0.8 and a target of 1 the product is negative, so v becomes 0 and then moves
        // one step toward 1. A target of 0 gives no negative product, so a released key glides
        // back.
        if (v * target < 0) v = 0;  // reversing starts from the centre, not from the far side
        v = moveToward(v, target, step);
    }
}

bool Input::getKey(Key key) {
    return g().state.isHeld(key);
}
bool Input::getKeyDown(Key key) {
    return g().state.wasPressed(key);
}
bool Input::getKeyUp(Key key) {
    return g().state.wasReleased(key);
}

float Input::getAxis(std::string_view name) {
    AxisId axis = axisId(name);
    if (axis == AxisId::Unknown) return 0.0f;
    const InputState& s = g().state;
    float keys = g().smoothed[static_cast<int>(axis)];
    // Only the keyboard part is smoothed; pad and virtual axis count with their present value.
    return stronger(stronger(keys, padValue(s, axis)), virtualValue(s, axis));
}

float Input::getAxisRaw(std::string_view name) {
    AxisId axis = axisId(name);
    if (axis == AxisId::Unknown) return 0.0f;
    const InputState& s = g().state;
    // The same mix as getAxis, but with the unsmoothed key target, so a key press counts in full
    // at once.
    return stronger(stronger(keyTarget(axis), padValue(s, axis)), virtualValue(s, axis));
}

namespace {
/// The "Jump" button through its three edges: the handbrake keys, or the pad's A.
template <class KeyEdge, class PadEdge>
bool jump(std::string_view name, KeyEdge keys, PadEdge pad) {
    const Globals& s = g();
    // Checked before the devices, so an unknown name is reported even when neither of them drives.
    if (buttonId(name) != ButtonId::Jump) return false;
    return (s.keyboardDrives && keys(DriveAction::Handbrake)) ||
           (s.gamepadDrives && pad(s.state.gamepad, static_cast<size_t>(GamepadButton::A)));
}
}  // namespace

bool Input::getButton(std::string_view name) {
    return jump(name, InputBindings::held,
                [](const GamepadState& p, size_t b) { return bool(p.held[b]); });
}

bool Input::getButtonDown(std::string_view name) {
    return jump(name, InputBindings::pressed,
                [](const GamepadState& p, size_t b) { return bool(p.pressed[b]); });
}

bool Input::getButtonUp(std::string_view name) {
    return jump(
        name,
        [](DriveAction a) {
            // InputBindings has no query for released keys, so the slots are walked here. One key
            // going up is enough, even if the other is still held.
            for (int slot = 0; slot < InputBindings::kSlots; ++slot)
                if (Key k = InputBindings::key(a, slot); k != Key::None && Input::getKeyUp(k))
                    return true;
            return false;
        },
        [](const GamepadState& p, size_t b) { return bool(p.released[b]); });
}

bool Input::getMouseButton(MouseButton b) {
    // MouseButton::Count and higher values are turned away before they can index the array.
    return b < MouseButton::Count && g().state.mouseHeld[static_cast<size_t>(b)];
}
bool Input::getMouseButtonDown(MouseButton b) {
    return b < MouseButton::Count && g().state.mousePressed[static_cast<size_t>(b)];
}
bool Input::getMouseButtonUp(MouseButton b) {
    return b < MouseButton::Count && g().state.mouseReleased[static_cast<size_t>(b)];
}
Vec2 Input::mousePosition() {
    return g().state.mousePosition;
}
Vec2 Input::mouseDelta() {
    return g().state.mouseDelta;
}
Vec2 Input::mouseWheel() {
    return g().state.wheel;
}
// Refers to the live state, so the text changes with the next beginFrame; copy it to keep it.
const std::string& Input::inputString() {
    return g().state.text;
}

bool Input::gamepadConnected() {
    return g().state.gamepad.connected;
}
bool Input::getGamepadButton(GamepadButton b) {
    return b < GamepadButton::Count && g().state.gamepad.held[static_cast<size_t>(b)];
}
bool Input::getGamepadButtonDown(GamepadButton b) {
    return b < GamepadButton::Count && g().state.gamepad.pressed[static_cast<size_t>(b)];
}
bool Input::getGamepadButtonUp(GamepadButton b) {
    return b < GamepadButton::Count && g().state.gamepad.released[static_cast<size_t>(b)];
}
float Input::getGamepadAxis(GamepadAxis axis) {
    if (axis >= GamepadAxis::Count) return 0.0f;
    // Triggers use a fixed dead zone; the adjustable one is for the sticks. gamepadDrives is not
    // checked here, which is why readDriveInput tests it first.
    bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
    return applyDeadZone(g().state.gamepad.axis(axis),
                         trigger ? kTriggerDeadZone : g().stickDeadZone);
}

void Input::setStickDeadZone(float deadZone) {
    // NaN would pass through std::clamp and spoil later comparisons, so a value that is not finite
    // selects the default instead.
    g().stickDeadZone = std::isfinite(deadZone)
                            ? std::clamp(deadZone, kMinStickDeadZone, kMaxStickDeadZone)
                            : kStickDeadZone;
}

float Input::stickDeadZone() {
    return g().stickDeadZone;
}

void Input::setSteeringSensitivity(float sensitivity) {
    // The limits matter twice: steeringCurve divides by this value, and beginFrame multiplies the
    // rate of the steering keys by it.
    g().steeringSensitivity =
        std::isfinite(sensitivity)
            ? std::clamp(sensitivity, kMinSteeringSensitivity, kMaxSteeringSensitivity)
            : 1.0f;
}

float Input::steeringSensitivity() {
    return g().steeringSensitivity;
}

// Switching the keyboard off makes its target 0, so a smoothed axis returns to the centre over the
// next frames, while the pad's share drops out at once.
void Input::setDrivingDevices(bool keyboard, bool gamepad) {
    g().keyboardDrives = keyboard;
    g().gamepadDrives = gamepad;
}

bool Input::keyboardDrives() {
    return g().keyboardDrives;
}

bool Input::gamepadDrives() {
    return g().gamepadDrives;
}

const InputState& Input::state() {
    return g().state;
}

void Input::setReporter(Reporter reporter) {
    // A null reporter silences the messages.
    g().reporter = reporter;
}

void Input::reset() {
    // Source, reporter and settings go back to their defaults as well, so a source has to be set
    // again before input arrives.
    g() = Globals{};
}

namespace {
// Registers the reset during static initialisation, before main runs.
const bool kReset = ProgramReset::add("Input", {}, &Input::reset, ResetStage::Services);
}  // namespace

}  // namespace engine

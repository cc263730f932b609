/*
 * Plays scripted input by queueing each public call as a step in pending_ and running the steps at
 * the next poll. poll ages the timers, releases what has expired, runs the queued steps in call
 * order and then takes the frame from the builder. Timed holds live in timers_, with at most one
 * timer per control.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

// Frame times add up in floating point: 5 × 0.1 must count as 0.5.
constexpr double kTimeSlack = 1e-9;

}  // namespace

void ScriptedInputSource::down(Control c) {
    switch (c.kind) {
        case Control::Kind::Key:
            builder_.keyDown(static_cast<Key>(c.code));
            break;
        case Control::Kind::Mouse:
            builder_.mouseDown(static_cast<MouseButton>(c.code));
            break;
        case Control::Kind::Pad:
            builder_.gamepadButton(kPadId, static_cast<GamepadButton>(c.code), true);
            break;
    }
}

void ScriptedInputSource::up(Control c) {
    switch (c.kind) {
        case Control::Kind::Key:
            builder_.keyUp(static_cast<Key>(c.code));
            break;
        case Control::Kind::Mouse:
            builder_.mouseUp(static_cast<MouseButton>(c.code));
            break;
        case Control::Kind::Pad:
            builder_.gamepadButton(kPadId, static_cast<GamepadButton>(c.code), false);
            break;
    }
}

// Dropping the old timer first makes a new hold restart the time, so an earlier expiry cannot cut
// it short.
void ScriptedInputSource::startTimer(Control c, double seconds) {
    stopTimer(c);
    timers_.push_back({c, 0.0, std::max(0.0, seconds)});
}

void ScriptedInputSource::stopTimer(Control c) {
    std::erase_if(timers_, [c](const Timer& t) { return t.control == c; });
}

// With 0.1 s frames, hold(k, 0.5) goes down in poll 1 with elapsed at 0, stands at 0.4 in poll 5
// and reaches 0.5 in poll 6, which releases it: five frames held.
void ScriptedInputSource::poll(double dtSeconds, InputState& out) {
    // Holds that began in earlier frames age first; a press made for this frame starts at 0.
    for (Timer& t : timers_) t.elapsed += dtSeconds;
    // A duration of 0 expires at the next poll even if dtSeconds is 0, so a press lasts one frame.
    std::erase_if(timers_, [this](const Timer& t) {
        if (t.elapsed + kTimeSlack < t.duration) return false;
        up(t.control);
        return true;
    });
    std::vector<std::function<void()>> steps;
    steps.swap(pending_);
    for (auto& step : steps) step();
    builder_.setVirtualAxes(virtualAxes_);
    builder_.takeFrame(out);
}

namespace {
// The timed hold overloads raise negative durations to 0, so a caller's -1 is never taken for this
// marker.
constexpr double kUntilReleased = -1;
}  // namespace

// If the control is already down, there is no new pressed edge but its timer is still replaced:
// press() on a key held without limit releases it one frame later.
void ScriptedInputSource::holdControl(Control c, double seconds) {
    later([this, c, seconds] {
        down(c);
        if (seconds == kUntilReleased)
            stopTimer(c);
        else
            startTimer(c, seconds);
    });
}

void ScriptedInputSource::releaseControl(Control c) {
    later([this, c] {
        up(c);
        stopTimer(c);
    });
}

void ScriptedInputSource::press(Key key) {
    holdControl(of(key), 0.0);
}
void ScriptedInputSource::hold(Key key, double seconds) {
    holdControl(of(key), std::max(0.0, seconds));
}
void ScriptedInputSource::hold(Key key) {
    holdControl(of(key), kUntilReleased);
}
void ScriptedInputSource::release(Key key) {
    releaseControl(of(key));
}

void ScriptedInputSource::press(GamepadButton button) {
    holdControl(of(button), 0.0);
}
void ScriptedInputSource::hold(GamepadButton button, double seconds) {
    holdControl(of(button), std::max(0.0, seconds));
}
void ScriptedInputSource::hold(GamepadButton button) {
    holdControl(of(button), kUntilReleased);
}
void ScriptedInputSource::release(GamepadButton button) {
    releaseControl(of(button));
}

void ScriptedInputSource::click(MouseButton button) {
    holdControl(of(button), 0.0);
}
void ScriptedInputSource::hold(MouseButton button) {
    holdControl(of(button), kUntilReleased);
}
void ScriptedInputSource::release(MouseButton button) {
    releaseControl(of(button));
}

// Clearing the timers keeps an old expiry from releasing a hold that starts later. Steps queued
// after this one still run in the same poll.
void ScriptedInputSource::releaseAll() {
    later([this] {
        timers_.clear();
        builder_.releaseAll();
        virtualAxes_ = {};
    });
}

bool ScriptedInputSource::setAxis(std::string_view name, float value) {
    bool horizontal = name == "Horizontal";
    if (!horizontal && name != "Vertical") return false;
    later([this, horizontal, value] { (horizontal ? virtualAxes_.x : virtualAxes_.y) = value; });
    return true;
}

void ScriptedInputSource::connectGamepad() {
    later([this] { builder_.gamepadAdded(kPadId); });
}

// Pad timers are dropped so that they cannot release buttons on a pad connected again later.
void ScriptedInputSource::disconnectGamepad() {
    later([this] {
        std::erase_if(timers_, [](const Timer& t) { return t.control.kind == Control::Kind::Pad; });
        builder_.gamepadRemoved(kPadId);
    });
}

void ScriptedInputSource::setGamepadAxis(GamepadAxis axis, float value) {
    later([this, axis, value] { builder_.gamepadAxis(kPadId, axis, value); });
}

// The delta is taken before the position is overwritten: from (10, 10) to (15, 12) it adds (5, 2).
// Several moves in one frame add up.
void ScriptedInputSource::moveMouse(Vec2 position) {
    later([this, position] {
        builder_.mouseMoveBy(position - builder_.mousePosition());
        builder_.mouseMoveTo(position);
    });
}

void ScriptedInputSource::scroll(Vec2 notches) {
    later([this, notches] { builder_.wheel(notches); });
}

// The text is copied because the step runs at the next poll, when the caller's view may no longer
// be valid.
void ScriptedInputSource::type(std::string_view utf8) {
    later([this, text = std::string(utf8)] { builder_.text(text); });
}

}  // namespace engine

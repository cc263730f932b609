/*
 * Folds a stream of input events into one snapshot per frame. The event methods edit current_ and
 * pads_ as they are called; takeFrame copies the result out, then clears the edges, movement and
 * text while held controls, axis values and the cursor carry over. An edge is recorded when a held
 * bit really flips, so callers may forward duplicate events.
 */
#include "platform/input/input_source.h"

#include <algorithm>

namespace engine {
namespace {

size_t bit(Key k) {
    return static_cast<size_t>(k);
}
size_t bit(MouseButton b) {
    return static_cast<size_t>(b);
}
size_t bit(GamepadButton b) {
    return static_cast<size_t>(b);
}

}  // namespace

// A down, up and down again within one frame leaves the key held with one pressed and one released
// edge; the number of taps is not kept.
void InputFrameBuilder::keyDown(Key key) {
    if (key == Key::None || current_.held[bit(key)]) return;
    current_.held[bit(key)] = true;
    current_.pressed[bit(key)] = true;
}

void InputFrameBuilder::keyUp(Key key) {
    if (key == Key::None || !current_.held[bit(key)]) return;
    current_.held[bit(key)] = false;
    current_.released[bit(key)] = true;
}

void InputFrameBuilder::keyRepeat(Key key) {
    if (key != Key::None && current_.held[bit(key)]) current_.repeated[bit(key)] = true;
}

// The releases are merged with |= so that those already gathered this frame survive, and before
// held is cleared because they are taken from it. A real up event arriving later finds the bit
// clear and adds no second edge.
void InputFrameBuilder::releaseAll() {
    current_.released |= current_.held;
    current_.held.reset();
    current_.mouseReleased |= current_.mouseHeld;
    current_.mouseHeld.reset();
    // Pads too: SDL sends no pad events to an unfocused window, so a held trigger would stick.
    for (Pad& pad : pads_) {
        pad.state.released |= pad.state.held;
        pad.state.held.reset();
        pad.state.axes.fill(0.0f);
    }
}

void InputFrameBuilder::mouseMoveTo(Vec2 position) {
    current_.mousePosition = position;
}

void InputFrameBuilder::mouseMoveBy(Vec2 delta) {
    current_.mouseDelta = current_.mouseDelta + delta;
}

void InputFrameBuilder::mouseDown(MouseButton button) {
    if (button >= MouseButton::Count || current_.mouseHeld[bit(button)]) return;
    current_.mouseHeld[bit(button)] = true;
    current_.mousePressed[bit(button)] = true;
}

void InputFrameBuilder::mouseUp(MouseButton button) {
    if (button >= MouseButton::Count || !current_.mouseHeld[bit(button)]) return;
    current_.mouseHeld[bit(button)] = false;
    current_.mouseReleased[bit(button)] = true;
}

void InputFrameBuilder::wheel(Vec2 notches) {
    current_.wheel = current_.wheel + notches;
}

void InputFrameBuilder::text(std::string_view utf8) {
    current_.text.append(utf8);
}

// The pointer goes into pads_, so adding or removing a pad invalidates it; use it at once.
InputFrameBuilder::Pad* InputFrameBuilder::findPad(int32_t id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

bool InputFrameBuilder::hasGamepad(int32_t id) const {
    return std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
}

void InputFrameBuilder::gamepadAdded(int32_t id) {
    if (findPad(id)) return;
    Pad pad{id, {}};
    pad.state.connected = true;
    pads_.push_back(pad);
}

// The pad's state goes with it, so buttons held at that moment give no released edge.
void InputFrameBuilder::gamepadRemoved(int32_t id) {
    std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

void InputFrameBuilder::gamepadButton(int32_t id, GamepadButton button, bool down) {
    Pad* pad = findPad(id);
    if (!pad || button >= GamepadButton::Count) return;
    GamepadState& s = pad->state;
    if (s.held[bit(button)] == down) return;
    s.held[bit(button)] = down;
    (down ? s.pressed : s.released)[bit(button)] = true;
}

void InputFrameBuilder::gamepadAxis(int32_t id, GamepadAxis axis, float value) {
    Pad* pad = findPad(id);
    if (!pad || axis >= GamepadAxis::Count) return;
    bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
    pad->state.axes[static_cast<size_t>(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void InputFrameBuilder::takeFrame(InputState& out) {
    out = current_;
    // Pads after the first keep gathering state unseen, and their edges are cleared below too, so
    // one that takes over brings its held buttons but no stale presses.
    out.gamepad = pads_.empty() ? GamepadState{} : pads_.front().state;
    out.gamepadCount = static_cast<int>(pads_.size());
    out.virtualAxes = virtualAxes_;

    current_.pressed.reset();
    current_.released.reset();
    current_.repeated.reset();
    current_.mousePressed.reset();
    current_.mouseReleased.reset();
    current_.mouseDelta = {};
    current_.wheel = {};
    current_.text.clear();
    for (Pad& pad : pads_) {
        pad.state.pressed.reset();
        pad.state.released.reset();
    }
}

}  // namespace engine

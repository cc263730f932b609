// Where input comes from. The SDL source and the scripted source are whole classes chosen once
// at start-up; both gather events through an InputFrameBuilder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input/input_state.h"

namespace engine {

class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Called by Input::beginFrame once per frame: writes the frame's state into `out` and starts
    /// gathering the next frame's changes. `dtSeconds` is the frame's real length.
    virtual void poll(double dtSeconds, InputState& out) = 0;
};

/// Collects input events between two frames and turns them into one InputState. Repeated downs
/// of a held key and ups of a key not held are ignored, so sources need no bookkeeping of their
/// own. Pads are told apart by any stable id (SDL's joystick instance id, say).
class InputFrameBuilder {
  public:
    void keyDown(Key key);
    void keyUp(Key key);
    void keyRepeat(Key key);
    /// Releases every held key and mouse button, as when the window loses focus.
    void releaseAll();
    void mouseMoveTo(Vec2 position);
    void mouseMoveBy(Vec2 delta);
    Vec2 mousePosition() const { return current_.mousePosition; }
    void mouseDown(MouseButton button);
    void mouseUp(MouseButton button);
    void wheel(Vec2 notches);
    void text(std::string_view utf8);

    /// A pad connected later than the others drives only once they are all gone.
    void gamepadAdded(int32_t id);
    void gamepadRemoved(int32_t id);
    void gamepadButton(int32_t id, GamepadButton button, bool down);
    void gamepadAxis(int32_t id, GamepadAxis axis, float value);
    bool hasGamepad(int32_t id) const;

    void setVirtualAxes(Vec2 axes) { virtualAxes_ = axes; }

    /// Writes the gathered state into `out` and clears this frame's changes.
    void takeFrame(InputState& out);

  private:
    struct Pad {
        int32_t id;
        GamepadState state;
    };
    Pad* findPad(int32_t id);

    InputState current_;
    std::vector<Pad> pads_;  // in connection order
    Vec2 virtualAxes_;
};

}  // namespace engine

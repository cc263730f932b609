// One frame of raw input: what is held, what changed since the last frame, and what was typed.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "platform/core/math.h"
#include "platform/input/keys.h"

namespace engine {

struct GamepadState {
    bool connected = false;
    std::bitset<kGamepadButtonCount> held, pressed, released;
    /// Raw, before any dead zone; orientation as GamepadAxis says.
    std::array<float, kGamepadAxisCount> axes{};

    bool isHeld(GamepadButton b) const { return held[static_cast<size_t>(b)]; }
    float axis(GamepadAxis a) const { return axes[static_cast<size_t>(a)]; }
};

/// "Pressed" and "released" hold the changes since the previous frame; a key tapped between two
/// frames is both pressed and released (and not held) in the next one.
struct InputState {
    std::bitset<kKeyCount> held, pressed, released;
    /// Keys the operating system repeated while held (for text fields); not edges.
    std::bitset<kKeyCount> repeated;

    /// Pixels from the window's top-left corner, +Y down.
    Vec2 mousePosition;
    /// Pixels moved since the previous frame.
    Vec2 mouseDelta;
    std::bitset<kMouseButtonCount> mouseHeld, mousePressed, mouseReleased;
    /// Wheel notches since the previous frame; +Y is away from the player, +X to the right.
    Vec2 wheel;
    /// UTF-8 text typed since the previous frame, for text fields.
    std::string text;

    /// The pad that drives: the first one connected of those still attached.
    GamepadState gamepad;
    int gamepadCount = 0;

    /// Values for "Horizontal" and "Vertical" fed by on-screen controls or scripts, -1..1 each.
    /// They take part in the axes like the gamepad does, with no dead zone.
    Vec2 virtualAxes;

    bool isHeld(Key k) const { return held[static_cast<size_t>(k)]; }
    bool wasPressed(Key k) const { return pressed[static_cast<size_t>(k)]; }
    bool wasReleased(Key k) const { return released[static_cast<size_t>(k)]; }
};

}  // namespace engine

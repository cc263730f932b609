// Names of the keys, mouse buttons and gamepad controls the engine knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// Keyboard keys by physical position: letters name the key at that place on a US layout, so
/// WASD stays under the left hand on any layout.
// clang-format off
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Up, Down, Left, Right,
    Escape, Space, Return, Tab, Backspace, Delete, Home, End,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

enum class MouseButton : uint8_t { Left, Middle, Right, X1, X2, Count };
inline constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

/// SDL game-controller buttons. A, B, X, Y are the south, east, west and north face buttons
/// whatever the pad prints on them.
// clang-format off
enum class GamepadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
// clang-format on
inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

/// Sticks run -1..1 with +X right and +Y up (pushed away from the player); triggers run 0..1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

/// "A", "Digit0", "Up", "Escape", "LeftShift", "F1" ...: the enumerator's own name.
std::string_view keyName(Key key);
/// Inverse of keyName, ignoring case; also takes single digits ("0") and "Enter", "Esc".
std::optional<Key> keyFromName(std::string_view name);

}  // namespace engine

// Which keys drive: every driving action has a main key and a second one, both the player's
// choice. A key drives at most one action (a second use is refused), and the keys the engine
// keeps for itself (F11, fullscreen) cannot be taken. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/input/keys.h"

namespace engine {

enum class DriveAction : uint8_t {
    Throttle,
    Brake,
    Left,
    Right,
    Handbrake,
    Boost,
    Pause,
    Reset,
    Count
};
inline constexpr int kDriveActionCount = static_cast<int>(DriveAction::Count);

class InputBindings {
  public:
    /// Slot 0 is the main key, slot 1 the second one.
    static constexpr int kSlots = 2;

    /// The key in `slot` of `action`; Key::None for an empty slot or a slot out of range.
    static Key key(DriveAction action, int slot);
    /// The action a key is bound to, if any.
    static std::optional<DriveAction> actionOf(Key key);
    /// The key the game starts with in that slot.
    static Key defaultKey(DriveAction action, int slot);
    /// Keys no action may take.
    static bool isReserved(Key key);

    /// Puts `key` into the slot (Key::None empties it). Refused, changing nothing, when another
    /// action or the other slot already uses the key ("Space is already used for handbrake"),
    /// when the key is reserved, or for a slot out of range.
    static Status bind(DriveAction action, int slot, Key key);
    static void resetToDefaults();

    /// Either key of the action is held / went down this frame.
    static bool held(DriveAction action);
    static bool pressed(DriveAction action);

    /// "throttle", "brake", "left", "right", "handbrake", "boost", "pause", "reset".
    static std::string_view name(DriveAction action);
    /// The action's keys as stored: "Up,W", or "Space," with an empty second slot.
    static std::string toText(DriveAction action);
    /// Every action's keys at once, each in toText's form, in DriveAction order. Refused,
    /// changing nothing, for unknown key names, a reserved key or a key used twice; the error
    /// names the action.
    static Status fromTexts(const std::array<std::string, kDriveActionCount>& texts);

    static void resetForTest();
};

}  // namespace engine

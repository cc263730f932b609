/*
 * Converts between keys and their text names through one table indexed by the enum value, so the
 * table must list names in exactly the order of Key.
 */
#include "platform/input/keys.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9",
    "Up", "Down", "Left", "Right",
    "Escape", "Space", "Return", "Tab", "Backspace", "Delete", "Home", "End",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
// clang-format on

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Equal lengths let one index serve both views. The casts matter because std::tolower is
    // undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string_view keyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kKeyNames[static_cast<size_t>(i)] : "None";
}

// A single digit is computed rather than looked up: "7" gives Digit0 + 7, which is Digit7.
std::optional<Key> keyFromName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    if (equalNoCase(name, "Enter")) return Key::Return;
    if (equalNoCase(name, "Esc")) return Key::Escape;
    // Starting at 1 skips "None", so that name yields nullopt and keyName(Key::None) does not
    // convert back.
    for (int i = 1; i < kKeyCount; ++i)
        if (equalNoCase(name, kKeyNames[static_cast<size_t>(i)])) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine

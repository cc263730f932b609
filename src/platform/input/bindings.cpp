/*
 * Keeps one table of keys, two slots per driving action, and tells whether an action is held or
 * was just pressed by asking Input about the keys in its slots. The table starts as a copy of the
 * defaults and changes either one slot at a time through bind or as a whole through fromTexts.
 * Both search with findIn before they store, which keeps a key in at most one slot. toText writes
 * the form that fromTexts reads back.
 */
#include "platform/input/bindings.h"

#include "platform/core/program_reset.h"
#include "platform/input/input.h"

namespace engine {
namespace {

using Slots = std::array<Key, InputBindings::kSlots>;

// Rows follow the order of DriveAction, because the enum value is the row number. A new action
// needs a row here and a name in kNames at the same position; the compiler accepts a list that is
// too short.
constexpr std::array<Slots, kDriveActionCount> kDefaults = {{
    {Key::Up, Key::W},
    {Key::Down, Key::S},
    {Key::Left, Key::A},
    {Key::Right, Key::D},
    {Key::Space, Key::None},
    {Key::LeftShift, Key::RightShift},
    {Key::Escape, Key::None},
    {Key::R, Key::None},
}};

constexpr std::array<std::string_view, kDriveActionCount> kNames = {
    "throttle", "brake", "left", "right", "handbrake", "boost", "pause", "reset"};

// A local static, so the table exists by the time another file's static initialiser might ask for
// it. Callers get a reference and change the live table through it.
std::array<Slots, kDriveActionCount>& table() {
    static std::array<Slots, kDriveActionCount> t = kDefaults;
    return t;
}

size_t index(DriveAction a) {
    return static_cast<size_t>(a);
}

// Rejects DriveAction::Count and anything above it. It has to come before indexing, since
// operator[] on the arrays checks no bounds.
bool valid(DriveAction a) {
    return index(a) < static_cast<size_t>(kDriveActionCount);
}

/// Where `key` is bound in `t`, leaving out one slot.
std::optional<std::pair<DriveAction, int>> findIn(const std::array<Slots, kDriveActionCount>& t,
                                                  Key key, DriveAction skipAction, int skipSlot) {
    // Empty slots may occur many times, so Key::None is not treated as a key in use.
    if (key == Key::None) return std::nullopt;
    for (int a = 0; a < kDriveActionCount; ++a)
        for (int s = 0; s < InputBindings::kSlots; ++s) {
            if (static_cast<DriveAction>(a) == skipAction && s == skipSlot) continue;
            if (t[static_cast<size_t>(a)][static_cast<size_t>(s)] == key)
                return std::pair{static_cast<DriveAction>(a), s};
        }
    return std::nullopt;
}

}  // namespace

Key InputBindings::key(DriveAction action, int slot) {
    if (!valid(action) || slot < 0 || slot >= kSlots) return Key::None;
    return table()[index(action)][static_cast<size_t>(slot)];
}

std::optional<DriveAction> InputBindings::actionOf(Key key) {
    // Count with slot -1 matches no real slot, so nothing is left out of the search.
    if (auto at = findIn(table(), key, DriveAction::Count, -1)) return at->first;
    return std::nullopt;
}

Key InputBindings::defaultKey(DriveAction action, int slot) {
    if (!valid(action) || slot < 0 || slot >= kSlots) return Key::None;
    return kDefaults[index(action)][static_cast<size_t>(slot)];
}

bool InputBindings::isReserved(Key key) {
    return key == Key::F11;
}

Status InputBindings::bind(DriveAction action, int slot, Key key) {
    if (!valid(action) || slot < 0 || slot >= kSlots) return Error{"no such key slot"};
    if (key >= Key::Count) return Error{"no such key"};
    if (isReserved(key))
        return Error{std::string(keyName(key)) + " is kept for the game and cannot drive"};
    // The target slot itself is skipped, so binding a key where it already sits succeeds. With the
    // defaults, W for throttle slot 0 is refused because throttle slot 1 holds it.
    if (auto at = findIn(table(), key, action, slot))
        return Error{std::string(keyName(key)) + " is already used for " +
                     std::string(name(at->first))};
    table()[index(action)][static_cast<size_t>(slot)] = key;
    return {};
}

void InputBindings::resetToDefaults() {
    table() = kDefaults;
}

bool InputBindings::held(DriveAction action) {
    for (int s = 0; s < kSlots; ++s)
        if (Key k = key(action, s); k != Key::None && Input::getKey(k)) return true;
    return false;
}

bool InputBindings::pressed(DriveAction action) {
    for (int s = 0; s < kSlots; ++s)
        if (Key k = key(action, s); k != Key::None && Input::getKeyDown(k)) return true;
    return false;
}

std::string_view InputBindings::name(DriveAction action) {
    return valid(action) ? kNames[index(action)] : "none";
}

std::string InputBindings::toText(DriveAction action) {
    std::string out;
    for (int s = 0; s < kSlots; ++s) {
        // The comma is written even when the second slot is empty, because fromTexts insists on
        // exactly one. Two empty slots give ",".
        if (s) out += ",";
        if (Key k = key(action, s); k != Key::None) out += keyName(k);
    }
    return out;
}

Status InputBindings::fromTexts(const std::array<std::string, kDriveActionCount>& texts) {
    // Built aside and assigned to the live table only at the end, so an error on the way leaves
    // the current keys as they were.
    std::array<Slots, kDriveActionCount> next{};
    for (int a = 0; a < kDriveActionCount; ++a) {
        const auto action = static_cast<DriveAction>(a);
        auto fail = [&](const std::string& why) {
            return Error{std::string(name(action)) + ": " + why};
        };
        std::string_view text = texts[static_cast<size_t>(a)];
        size_t comma = text.find(',');
        // Exactly one comma is accepted. "Up,W" splits at position 2 into "Up" and "W"; "Space,"
        // gives "Space" and an empty part, which becomes Key::None.
        if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
            return fail("\"" + std::string(text) + "\" is not two keys separated by a comma");
        const std::string_view parts[kSlots] = {text.substr(0, comma), text.substr(comma + 1)};
        for (int s = 0; s < kSlots; ++s) {
            Key k = Key::None;
            if (!parts[s].empty()) {
                std::optional<Key> named = keyFromName(parts[s]);
                // An empty slot is written as empty text only; a name that stands for Key::None is
                // refused like an unknown one.
                if (!named || *named == Key::None)
                    return fail("unknown key \"" + std::string(parts[s]) + "\"");
                k = *named;
            }
            if (isReserved(k)) return fail(std::string(keyName(k)) + " is kept for the game");
            next[static_cast<size_t>(a)][static_cast<size_t>(s)] = k;
        }
    }
    // Duplicates are looked for after all texts are parsed, and in `next` rather than in the live
    // table. This allows swaps: from the defaults, "Down,W" for throttle with "Up,S" for brake
    // passes, while bind would refuse Down for throttle because brake still has it.
    for (int a = 0; a < kDriveActionCount; ++a)
        for (int s = 0; s < kSlots; ++s) {
            Key k = next[static_cast<size_t>(a)][static_cast<size_t>(s)];
            if (auto at = findIn(next, k, static_cast<DriveAction>(a), s))
                return Error{std::string(name(static_cast<DriveAction>(a))) + ": " +
                             std::string(keyName(k)) + " is also used for " +
                             std::string(name(at->first))};
        }
    table() = next;
    return {};
}

void InputBindings::resetForTest() {
    table() = kDefaults;
}

namespace {
// Registers the reset during static initialisation; the bool exists only to hold the result.
const bool kReset =
    ProgramReset::add("InputBindings", {}, &InputBindings::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine

/*
 * Holds one copy of the settings in memory and moves values between it, the preference store and
 * the engine. load() goes from store to copy to engine; a setter updates the copy, writes the
 * store, then tells the engine. Key bindings are the exception: they live in
 * engine::InputBindings, and only their text form is stored here. Percentages stay whole numbers
 * in the copy and the store, and become fractions only when handed to the engine.
 */
#include "menus/DesktopSettings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "platform/core/audio_listener.h"
#include "platform/core/display.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/program_reset.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/vehicles/mobile_controls.h"

using engine::Prefs;

namespace {

// Created on first call, so code running during static initialisation can use it whatever the
// order of the source files.
DesktopSettings::Values& values() {
    static DesktopSettings::Values v;
    return v;
}

// These strings are the names on the player's disk. Renaming one makes the saved value count as
// missing, and the default returns without a log line.
constexpr const char* kMaster = "settings.master_volume";
constexpr const char* kMusic = "settings.music_volume";
constexpr const char* kEffects = "settings.effects_volume";
constexpr const char* kFullscreen = "settings.fullscreen";
constexpr const char* kVsync = "settings.vsync";
constexpr const char* kRenderScale = "settings.render_scale";
constexpr const char* kQuality = "GraphicsQuality";
constexpr const char* kScheme = "settings.control_scheme";
constexpr const char* kDeadZone = "settings.dead_zone";
constexpr const char* kSensitivity = "settings.steering_sensitivity";

// The name comes from InputBindings, so renaming an action there also orphans its stored keys.
std::string keysPref(engine::DriveAction action) {
    return "settings.keys." + std::string(engine::InputBindings::name(action));
}

/// A stored whole number in [lo, hi]; the fallback (with a log line) for anything else.
int readInt(const char* key, int lo, int hi, int fallback) {
    if (!Prefs::hasKey(key)) return fallback;
    // INT32_MIN marks a value that cannot be read as a number. It lies outside the ranges load()
    // asks for, so no valid setting is mistaken for it.
    const int32_t v = Prefs::getInt(key, INT32_MIN);
    if (v == INT32_MIN) {
        engine::log::warn("Preference " + std::string(key) + " is not a number; using " +
                          std::to_string(fallback));
        return fallback;
    }
    // Out of range means the fallback, not the nearest limit: a stored music volume of 130 loads
    // as 70, while setMusicVolume(130) gives 100.
    if (v < lo || v > hi) {
        engine::log::warn("Preference " + std::string(key) + " is " + std::to_string(v) +
                          ", outside " + std::to_string(lo) + " to " + std::to_string(hi) +
                          "; using " + std::to_string(fallback));
        return fallback;
    }
    return v;
}

// Whole percentages never tie, as the midpoints are 62.5 and 87.5: 62 gives 50, 63 gives 75, 88
// gives 100. Anything below 50 gives 50.
int nearestRenderScale(int percent) {
    int best = 100;
    for (int s : DesktopSettings::kRenderScales)
        if (std::abs(s - percent) < std::abs(best - percent)) best = s;
    return best;
}

constexpr engine::GraphicsQuality kQualities[] = {
    engine::GraphicsQuality::Low, engine::GraphicsQuality::Medium, engine::GraphicsQuality::High};

/// The stored graphics quality; the default (with a log line) for anything but its names.
engine::GraphicsQuality readQuality() {
    // load() calls this only when the key exists, so a first start logs no warning about quality.
    const std::string stored = Prefs::getString(kQuality);
    for (engine::GraphicsQuality q : kQualities)
        if (stored == DesktopSettings::qualityName(q)) {
            engine::log::info("Graphics quality: " + stored + " (from the settings)");
            return q;
        }
    const char* fallback = DesktopSettings::qualityName(DesktopSettings::kDefaultQuality);
    engine::log::warn("Preference " + std::string(kQuality) + " is \"" + stored +
                      "\", not low, medium or high; using " + fallback);
    return DesktopSettings::kDefaultQuality;
}

// Reads the shared copy, so that must be updated first. The float divisor matters: 70 / 100.0f is
// 0.7, where whole-number division would give 0.
void applyVolumes() {
    const DesktopSettings::Values& v = values();
    engine::AudioListener::setMasterVolume(v.masterVolume / 100.0f);
    engine::AudioListener::setGroupVolume(engine::AudioGroup::Music, v.musicVolume / 100.0f);
    engine::AudioListener::setGroupVolume(engine::AudioGroup::Effects, v.effectsVolume / 100.0f);
}

// Both extra devices are set on every call, so choosing one scheme also switches off what the
// previous one had on. Keyboard turns both off.
void applyScheme() {
    const ControlScheme s = values().controlScheme;
    engine::Input::setDrivingDevices(/*keyboard=*/true, /*gamepad=*/s == ControlScheme::Gamepad);
    engine::MobileControls::setOffered(s == ControlScheme::OnScreenButtons);
}

// Saves whatever InputBindings holds now, so call it after the binding has changed.
void storeKeys(engine::DriveAction action) {
    Prefs::setString(keysPref(action), engine::InputBindings::toText(action));
}

}  // namespace

const DesktopSettings::Values& DesktopSettings::current() {
    return values();
}

void DesktopSettings::load() {
    Values v;
    v.masterVolume = readInt(kMaster, 0, 100, kDefaultMasterVolume);
    v.musicVolume = readInt(kMusic, 0, 100, kDefaultMusicVolume);
    v.effectsVolume = readInt(kEffects, 0, 100, kDefaultEffectsVolume);
    // The build's setting is only the fallback; once the player has stored 0 or 1, that wins.
    v.fullscreen = readInt(kFullscreen, 0, 1, engine::Settings::getBool("fullscreen")) != 0;
    v.vsync = readInt(kVsync, 0, 1, engine::Settings::getBool("vsync")) != 0;
    v.renderScale = readInt(kRenderScale, kRenderScales[0], 100, 100);
    // The range check lets 60 through, so this second test catches values between the steps. A
    // stored 60 becomes 100, not the nearest step, 50.
    if (nearestRenderScale(v.renderScale) != v.renderScale) {
        engine::log::warn("Preference " + std::string(kRenderScale) + " is " +
                          std::to_string(v.renderScale) + ", not one of 50, 75 and 100; using 100");
        v.renderScale = 100;
    }
    if (Prefs::hasKey(kQuality)) v.quality = readQuality();
    // The range check comes before the cast, so the result is always one of the named schemes.
    v.controlScheme = static_cast<ControlScheme>(
        readInt(kScheme, 0, kControlSchemeCount - 1, static_cast<int>(kDefaultScheme)));
    v.deadZone = readInt(kDeadZone, 5, 50, kDefaultDeadZone);
    v.sensitivity = readInt(kSensitivity, 50, 200, kDefaultSensitivity);
    // Must precede applyVolumes() and applyScheme() below, which read the shared copy and not v.
    values() = v;

    // The keys are read as one table: a key that two actions claim is no table at all. An
    // action with no stored keys keeps its first ones.
    engine::InputBindings::resetToDefaults();
    std::array<std::string, engine::kDriveActionCount> texts;
    bool stored = false;
    for (int a = 0; a < engine::kDriveActionCount; ++a) {
        const auto action = static_cast<engine::DriveAction>(a);
        const std::string key = keysPref(action);
        stored = stored || Prefs::hasKey(key);
        // An action without stored keys contributes its default text, which the reset above has
        // just put in place. A stored key can therefore clash with another action's default, and
        // that rejects the whole table.
        texts[static_cast<size_t>(a)] =
            Prefs::hasKey(key) ? Prefs::getString(key) : engine::InputBindings::toText(action);
    }
    if (stored) {
        if (engine::Status s = engine::InputBindings::fromTexts(texts); !s)
            engine::log::warn("Preference settings.keys." + s.error() +
                              "; every driving action is back on its first keys");
    }

    applyVolumes();
    engine::Display::setFullscreen(v.fullscreen);
    engine::Display::setVsync(v.vsync);
    engine::Display::setRenderScale(v.renderScale / 100.0f);
    engine::Display::setQuality(v.quality);
    engine::Input::setStickDeadZone(v.deadZone / 100.0f);
    engine::Input::setSteeringSensitivity(v.sensitivity / 100.0f);
    applyScheme();
}

void DesktopSettings::setMasterVolume(int percent) {
    values().masterVolume = std::clamp(percent, 0, 100);
    Prefs::setInt(kMaster, values().masterVolume);
    applyVolumes();
}

void DesktopSettings::setMusicVolume(int percent) {
    values().musicVolume = std::clamp(percent, 0, 100);
    Prefs::setInt(kMusic, values().musicVolume);
    applyVolumes();
}

void DesktopSettings::setEffectsVolume(int percent) {
    values().effectsVolume = std::clamp(percent, 0, 100);
    Prefs::setInt(kEffects, values().effectsVolume);
    applyVolumes();
}

void DesktopSettings::setFullscreen(bool on) {
    values().fullscreen = on;
    Prefs::setInt(kFullscreen, on ? 1 : 0);
    engine::Display::setFullscreen(on);
}

void DesktopSettings::setVsync(bool on) {
    values().vsync = on;
    Prefs::setInt(kVsync, on ? 1 : 0);
    engine::Display::setVsync(on);
}

void DesktopSettings::setRenderScale(int percent) {
    // Snapping before storing keeps the value one that load() accepts: asked for 60, it stores 50.
    values().renderScale = nearestRenderScale(percent);
    Prefs::setInt(kRenderScale, values().renderScale);
    engine::Display::setRenderScale(values().renderScale / 100.0f);
}

void DesktopSettings::setQuality(engine::GraphicsQuality quality) {
    values().quality = quality;
    // Stored by name, the form readQuality() compares against, not by number.
    Prefs::setString(kQuality, qualityName(quality));
    engine::Display::setQuality(quality);
}

bool DesktopSettings::qualityStored() {
    return Prefs::hasKey(kQuality);
}

void DesktopSettings::takeMachineQuality(engine::GraphicsQuality quality,
                                         const std::string& reason) {
    // Going through setQuality() writes the preference, so qualityStored() is true from then on
    // and the pick counts like a player's choice.
    setQuality(quality);
    engine::log::info("Graphics quality: " + std::string(qualityName(quality)) +
                      " (picked for this machine: " + reason + ")");
}

const char* DesktopSettings::qualityName(engine::GraphicsQuality quality) {
    constexpr const char* kNames[] = {"low", "medium", "high"};  // in GraphicsQuality order
    // The clamp keeps the index inside the table: an enum value of 7 reads as "high", -1 as "low".
    // A new level needs a name here, a higher limit and an entry in kQualities.
    return kNames[std::clamp(static_cast<int>(quality), 0, 2)];
}

void DesktopSettings::setControlScheme(ControlScheme scheme) {
    const int i = std::clamp(static_cast<int>(scheme), 0, kControlSchemeCount - 1);
    values().controlScheme = static_cast<ControlScheme>(i);
    Prefs::setInt(kScheme, i);
    applyScheme();
}

void DesktopSettings::setDeadZone(int percent) {
    // These limits must match those in load(). If only this one rose to 60, a stored 60 would load
    // as the default 20.
    values().deadZone = std::clamp(percent, 5, 50);
    Prefs::setInt(kDeadZone, values().deadZone);
    engine::Input::setStickDeadZone(values().deadZone / 100.0f);
}

void DesktopSettings::setSensitivity(int percent) {
    values().sensitivity = std::clamp(percent, 50, 200);
    Prefs::setInt(kSensitivity, values().sensitivity);
    engine::Input::setSteeringSensitivity(values().sensitivity / 100.0f);
}

engine::Status DesktopSettings::bindKey(engine::DriveAction action, int slot, engine::Key key) {
    engine::Status s = engine::InputBindings::bind(action, slot, key);
    // A refused key leaves the stored text alone, so store and bindings stay in step.
    if (s) storeKeys(action);
    return s;
}

// Writes the default keys out for each action instead of deleting the entries, so later starts
// read them as stored keys.
void DesktopSettings::resetKeys() {
    engine::InputBindings::resetToDefaults();
    for (int a = 0; a < engine::kDriveActionCount; ++a)
        storeKeys(static_cast<engine::DriveAction>(a));
}

// Resets only the copy in memory; the preference store, the key bindings and the engine keep their
// state until load() or a setter runs.
void DesktopSettings::resetForTest() {
    values() = Values{};
}

namespace {
// The constant exists so that its initialiser registers the reset at start-up.
const bool kReset =
    engine::ProgramReset::add("DesktopSettings", {}, &DesktopSettings::resetForTest);
}  // namespace

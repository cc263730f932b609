// The settings a desktop player expects, beside the sound switch of the progress record: the
// master, music and effects volumes; fullscreen, vertical sync, the render scale and the
// graphics quality; the keys of
// every driving action; the gamepad's dead zone and the steering sensitivity; and which devices
// drive (the control scheme). Kept in the preference store, applied to the engine at once.
//
// A preference that is missing takes its default; one that is out of range or of the wrong
// kind takes its default too, with a log line, and the file is left as it is until the player
// changes that setting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/display.h"
#include "platform/core/result.h"
#include "platform/input/bindings.h"

/// Which devices drive. The keyboard always does; the scheme adds a gamepad or the on-screen
/// driving buttons.
enum class ControlScheme : int32_t { Keyboard = 0, OnScreenButtons = 1, Gamepad = 2 };
inline constexpr int kControlSchemeCount = 3;

class DesktopSettings {
  public:
    /// Volumes in percent, 0 to 100.
    static constexpr int kDefaultMasterVolume = 100;
    static constexpr int kDefaultMusicVolume = 70;
    static constexpr int kDefaultEffectsVolume = 100;
    /// The render scales offered, in percent of the window's width and height.
    static constexpr int kRenderScales[] = {50, 75, 100};
    /// Dead zone of the sticks in percent of their travel, 5 to 50.
    static constexpr int kDefaultDeadZone = 20;
    /// Steering sensitivity in percent, 50 to 200.
    static constexpr int kDefaultSensitivity = 100;
    static constexpr ControlScheme kDefaultScheme = ControlScheme::Gamepad;
    /// Kept when nothing has been measured (headless runs) and for a stored value that makes
    /// no sense.
    static constexpr engine::GraphicsQuality kDefaultQuality = engine::GraphicsQuality::High;

    struct Values {
        int masterVolume = kDefaultMasterVolume;
        int musicVolume = kDefaultMusicVolume;
        int effectsVolume = kDefaultEffectsVolume;
        bool fullscreen = false;
        bool vsync = true;
        int renderScale = 100;
        engine::GraphicsQuality quality = kDefaultQuality;
        ControlScheme controlScheme = kDefaultScheme;
        int deadZone = kDefaultDeadZone;
        int sensitivity = kDefaultSensitivity;
        bool operator==(const Values&) const = default;
    };

    /// Reads every setting from the preference store (the build's settings give the display
    /// defaults) and applies them: volumes, display, keys, dead zone, sensitivity and scheme.
    static void load();
    static const Values& current();

    // Each setter stores the value (clamped into its range) and applies it at once.
    static void setMasterVolume(int percent);
    static void setMusicVolume(int percent);
    static void setEffectsVolume(int percent);
    static void setFullscreen(bool on);
    static void setVsync(bool on);
    /// The nearest of kRenderScales.
    static void setRenderScale(int percent);
    static void setQuality(engine::GraphicsQuality quality);
    /// Whether the preference store holds a graphics quality (even one that makes no sense):
    /// when it does not, the game picks one for the machine at its first start.
    static bool qualityStored();
    /// Keeps and applies the level picked for this machine, and logs why it was picked.
    static void takeMachineQuality(engine::GraphicsQuality quality, const std::string& reason);
    /// "low", "medium", "high": as stored, and as the log writes them.
    static const char* qualityName(engine::GraphicsQuality quality);
    static void setControlScheme(ControlScheme scheme);
    static void setDeadZone(int percent);
    static void setSensitivity(int percent);
    /// Puts a key on a driving action's slot (0 main, 1 second); a key in use elsewhere or kept
    /// for the game is refused with the reason, and nothing changes.
    static engine::Status bindKey(engine::DriveAction action, int slot, engine::Key key);
    /// Every driving action back on its first keys.
    static void resetKeys();

    static void resetForTest();
};

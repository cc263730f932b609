// The settings pop-up: the sound switch and the control scheme of the progress record, and the
// desktop settings (volumes, display, keys, dead zone, steering sensitivity). Every change
// applies at once and is kept (DesktopSettings, the preference store).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/bindings.h"
#include "platform/ui/widgets.h"

class SettingMenuManger : public engine::Component {
  public:
    /// The marks of the three control-scheme choices, in ChangeController's order: keyboard
    /// (Tilt), on-screen buttons (buttons), gamepad (Steering); each with its two pictures, not
    /// chosen and chosen.
    engine::ui::Image* Tilt = nullptr;
    engine::ui::Image* Steering = nullptr;
    engine::ui::Image* buttons = nullptr;
    std::vector<engine::ui::Picture> TiltSprite;
    std::vector<engine::ui::Picture> SteeringSprite;
    std::vector<engine::ui::Picture> buttonsSprite;
    engine::ui::Toggle* toggleSound = nullptr;

    /// Volumes, in SettingMenuManger::Volume order: master, music, effects.
    enum Volume { Master = 0, Music = 1, Effects = 2 };
    std::array<engine::ui::Label*, 3> volumeText{};
    engine::ui::Toggle* toggleFullscreen = nullptr;
    engine::ui::Toggle* toggleVsync = nullptr;
    engine::ui::Label* renderScaleText = nullptr;
    /// "Low", "Medium" or "High".
    engine::ui::Label* qualityText = nullptr;
    engine::ui::Label* schemeText = nullptr;
    engine::ui::Label* deadZoneText = nullptr;
    engine::ui::Label* sensitivityText = nullptr;
    /// The key buttons of every driving action: [action][0] main, [action][1] second.
    std::array<std::array<engine::ui::Button*, 2>, engine::kDriveActionCount> keyButtons{};
    /// Says what a key change did or why it was refused.
    engine::ui::Label* keyMessage = nullptr;
    /// The pages and their tabs.
    engine::GameObject* generalPage = nullptr;
    engine::GameObject* keysPage = nullptr;
    engine::GameObject* racePage = nullptr;
    engine::ui::Button* generalTab = nullptr;
    engine::ui::Button* keysTab = nullptr;
    engine::ui::Button* raceTab = nullptr;
    /// Colours of the tab of the page shown and of the other one.
    engine::Color tabShown = engine::Color::hex(0x2d6cdf);
    engine::Color tabHidden = engine::Color::hex(0x415a77);

    /// The sound toggle's change: global volume, the record's isSoundOn, saved.
    void ToggleSound();
    /// The control-scheme choice (0 keyboard, 1 on-screen buttons, 2 gamepad): applied, kept,
    /// and mirrored into the record's SelectedControl, which is saved.
    void ChangeController(int index);

    void LowerVolume(int volume);
    void RaiseVolume(int volume);
    void ToggleFullscreen();
    void ToggleVsync();
    void LowerRenderScale();
    void RaiseRenderScale();
    /// One graphics quality level down or up; held at Low and at High.
    void LowerQuality();
    void RaiseQuality();
    void LowerDeadZone();
    void RaiseDeadZone();
    void LowerSensitivity();
    void RaiseSensitivity();
    /// Waits for the next key, which goes on the action's main (or second) slot. Escape
    /// cancels; Backspace empties the slot when the other one still holds a key.
    void RemapKey(int action);
    void RemapSecondKey(int action);
    /// Every driving action back on its first keys.
    void ResetKeys();
    void ShowGeneral();
    void ShowKeys();
    /// The race page: what the HUD and the track show beside the run.
    void ShowRace();

    /// True while a key button waits for its key: the back key then belongs to it.
    bool capturingKey() const { return capturing_ >= 0; }
    /// How a key is written on its button: "Up", "Left Shift", "1"; a dash for none.
    static std::string keyLabel(engine::Key key);

  protected:
    void onShow() override;
    void onHide() override;
    void onUpdate() override;

  private:
    void startCapture(int action, int slot);
    void stopCapture(const std::string& message);
    void refresh();
    void refreshKeys();
    enum class Page { General, Keys, Race };
    void showPage(Page page);

    int capturing_ = -1;  ///< action waited for, or -1
    int captureSlot_ = 0;
};

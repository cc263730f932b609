/*
 * Runs the settings pop-up: a press changes one setting through DesktopSettings, and refresh()
 * then reads the values back into the labels, toggles and scheme pictures, so the screen shows
 * what was kept and not what was asked for. The sound switch and the control scheme are also
 * written to the player's record and saved. Rebinding a key spans several frames: startCapture()
 * notes the action and slot, onUpdate() watches for the key, and stopCapture() ends the wait.
 * capturing_ is -1 while nothing is waited for, and showing, hiding, changing page or resetting
 * the keys puts it back to that.
 */
#include "menus/SettingMenuManger.h"

#include <algorithm>
#include <cctype>

#include "menus/DesktopSettings.h"
#include "platform/core/audio_listener.h"
#include "platform/core/display.h"
#include "platform/input/input.h"
#include "state/PlayerDataController.h"

using engine::DriveAction;
using engine::InputBindings;
using engine::Key;

namespace {

constexpr int kVolumeStep = 10;       // percent
constexpr int kDeadZoneStep = 5;      // percent of the stick's travel
constexpr int kSensitivityStep = 10;  // percent

// Indexed by the control scheme's number, so the order must follow ControlScheme. A scheme added
// without its hint would leave a null entry, which refresh() cannot turn into text.
const char* const kSchemeHints[kControlSchemeCount] = {
    "The keyboard drives; gamepads and the on-screen buttons are off.",
    "The keyboard and the on-screen buttons drive.",
    "The keyboard and a gamepad drive.",
};

std::string percent(int value) {
    return std::to_string(value) + "%";
}

void setText(engine::ui::Label* label, const std::string& text) {
    if (label) label->text = text;
}

/// Where the render scale stands among the ones offered.
int renderScaleIndex() {
    const int now = DesktopSettings::current().renderScale;
    for (int i = 0; i < static_cast<int>(std::size(DesktopSettings::kRenderScales)); ++i)
        if (DesktopSettings::kRenderScales[i] == now) return i;
    // A scale that is not on the list counts as the last one: lowering then picks the last but
    // one, and raising picks the last.
    return static_cast<int>(std::size(DesktopSettings::kRenderScales)) - 1;
}

const char* qualityCaption(engine::GraphicsQuality q) {
    constexpr const char* kCaptions[] = {"Low", "Medium", "High"};  // in GraphicsQuality order
    // The clamp keeps a value outside the enum from reading past the three captions.
    return kCaptions[std::clamp(static_cast<int>(q), 0, 2)];
}

/// The graphics quality `by` levels from the current one, held within Low to High.
engine::GraphicsQuality steppedQuality(int by) {
    const int now = static_cast<int>(DesktopSettings::current().quality);
    const int top = static_cast<int>(engine::GraphicsQuality::High);
    return static_cast<engine::GraphicsQuality>(std::clamp(now + by, 0, top));
}

}  // namespace

std::string SettingMenuManger::keyLabel(Key key) {
    if (key == Key::None) return "-";
    std::string name(engine::keyName(key));
    // "Digit7" reads "7".
    if (name.starts_with("Digit")) return name.substr(5);
    // "LeftShift" reads "Left Shift".
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A space goes in only where a capital follows a small letter, so a name such as "F10"
        // stays whole. The casts matter because isupper and islower are undefined for negative
        // char values.
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
            std::islower(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += name[i];
    }
    return out;
}

void SettingMenuManger::onShow() {
    // Opening the pop-up saves the record, as choosing a scheme does.
    if (PlayerDataController::Instance) {
        // The scheme held by DesktopSettings wins: it overwrites SelectedControl in the record.
        ChangeController(static_cast<int>(DesktopSettings::current().controlScheme));
        if (toggleSound)
            toggleSound->setIsOn(PlayerDataController::Instance->playerData.isSoundOn,
                                 /*notify=*/false);
    }
    capturing_ = -1;
    setText(keyMessage, "");
    showPage(Page::General);
    refresh();
}

void SettingMenuManger::onHide() {
    capturing_ = -1;
}

// The toggle's own state is the wanted one; nothing is inverted here, and with no toggle the sound
// goes off. The volume changes even when there is no record to keep the choice in.
void SettingMenuManger::ToggleSound() {
    const bool on = toggleSound && toggleSound->isOn();
    engine::AudioListener::setVolume(on ? 1.0f : 0.0f);
    if (!PlayerDataController::Instance) return;
    PlayerDataController::Instance->playerData.isSoundOn = on;
    PlayerDataController::Instance->Save();
}

void SettingMenuManger::ChangeController(int index) {
    // A number out of range takes the nearest scheme, so -1 becomes 0. refresh() uses the stored
    // scheme as an array index without a check of its own.
    index = std::clamp(index, 0, kControlSchemeCount - 1);
    DesktopSettings::setControlScheme(static_cast<ControlScheme>(index));
    if (PlayerDataController::Instance) {
        PlayerDataController::Instance->playerData.SelectedControl = index;
        PlayerDataController::Instance->Save();
    }
    refresh();
}

// An id that is none of the three changes nothing. No range is applied here: at 0 percent the
// setter is handed -10.
void SettingMenuManger::LowerVolume(int volume) {
    const DesktopSettings::Values& v = DesktopSettings::current();
    if (volume == Master) DesktopSettings::setMasterVolume(v.masterVolume - kVolumeStep);
    if (volume == Music) DesktopSettings::setMusicVolume(v.musicVolume - kVolumeStep);
    if (volume == Effects) DesktopSettings::setEffectsVolume(v.effectsVolume - kVolumeStep);
    refresh();
}

void SettingMenuManger::RaiseVolume(int volume) {
    const DesktopSettings::Values& v = DesktopSettings::current();
    if (volume == Master) DesktopSettings::setMasterVolume(v.masterVolume + kVolumeStep);
    if (volume == Music) DesktopSettings::setMusicVolume(v.musicVolume + kVolumeStep);
    if (volume == Effects) DesktopSettings::setEffectsVolume(v.effectsVolume + kVolumeStep);
    refresh();
}

void SettingMenuManger::ToggleFullscreen() {
    // With a toggle, its state is the request; without one, the press flips what the display
    // reports now.
    DesktopSettings::setFullscreen(toggleFullscreen ? toggleFullscreen->isOn()
                                                    : !engine::Display::fullscreen());
    refresh();
}

void SettingMenuManger::ToggleVsync() {
    DesktopSettings::setVsync(toggleVsync ? toggleVsync->isOn() : !engine::Display::vsync());
    refresh();
}

void SettingMenuManger::LowerRenderScale() {
    // Steps by place in the list, not by a fixed percentage, and stays on the first entry once
    // there.
    DesktopSettings::setRenderScale(
        DesktopSettings::kRenderScales[std::max(0, renderScaleIndex() - 1)]);
    refresh();
}

void SettingMenuManger::RaiseRenderScale() {
    const int last = static_cast<int>(std::size(DesktopSettings::kRenderScales)) - 1;
    DesktopSettings::setRenderScale(
        DesktopSettings::kRenderScales[std::min(last, renderScaleIndex() + 1)]);
    refresh();
}

void SettingMenuManger::LowerQuality() {
    DesktopSettings::setQuality(steppedQuality(-1));
    refresh();
}

void SettingMenuManger::RaiseQuality() {
    DesktopSettings::setQuality(steppedQuality(+1));
    refresh();
}

void SettingMenuManger::LowerDeadZone() {
    DesktopSettings::setDeadZone(DesktopSettings::current().deadZone - kDeadZoneStep);
    refresh();
}

void SettingMenuManger::RaiseDeadZone() {
    DesktopSettings::setDeadZone(DesktopSettings::current().deadZone + kDeadZoneStep);
    refresh();
}

void SettingMenuManger::LowerSensitivity() {
    DesktopSettings::setSensitivity(DesktopSettings::current().sensitivity - kSensitivityStep);
    refresh();
}

void SettingMenuManger::RaiseSensitivity() {
    DesktopSettings::setSensitivity(DesktopSettings::current().sensitivity + kSensitivityStep);
    refresh();
}

void SettingMenuManger::RemapKey(int action) {
    startCapture(action, 0);
}

void SettingMenuManger::RemapSecondKey(int action) {
    startCapture(action, 1);
}

void SettingMenuManger::ResetKeys() {
    // Ends a running capture first; otherwise the next key pressed would be bound over the
    // restored ones.
    capturing_ = -1;
    DesktopSettings::resetKeys();
    setText(keyMessage, "Every action is back on its first keys.");
    refreshKeys();
}

void SettingMenuManger::ShowGeneral() {
    showPage(Page::General);
}

void SettingMenuManger::ShowKeys() {
    showPage(Page::Keys);
}

void SettingMenuManger::ShowRace() {
    showPage(Page::Race);
}

void SettingMenuManger::showPage(Page page) {
    // A capture must not outlive its page, or a key pressed elsewhere would be bound.
    // refreshKeys() below then turns the waiting button's "..." back into its key.
    capturing_ = -1;
    auto show = [&](engine::GameObject* o, engine::ui::Button* tab, Page which) {
        if (o) o->setActive(page == which);
        if (tab) tab->color = page == which ? tabShown : tabHidden;
    };
    show(generalPage, generalTab, Page::General);
    show(keysPage, keysTab, Page::Keys);
    show(racePage, raceTab, Page::Race);
    refreshKeys();
}

void SettingMenuManger::startCapture(int action, int slot) {
    // The number comes from the button's binding and is later cast to DriveAction, so one out of
    // range is dropped here. A press during another capture simply moves the wait to the new
    // action and slot.
    if (action < 0 || action >= engine::kDriveActionCount) return;
    capturing_ = action;
    captureSlot_ = slot;
    setText(keyMessage, "Press a key for " +
                            std::string(InputBindings::name(static_cast<DriveAction>(action))) +
                            " (Escape cancels, Backspace clears)");
    refreshKeys();
}

void SettingMenuManger::stopCapture(const std::string& message) {
    capturing_ = -1;
    setText(keyMessage, message);
    refreshKeys();
}

void SettingMenuManger::onUpdate() {
    if (capturing_ < 0) return;
    const auto action = static_cast<DriveAction>(capturing_);
    const engine::InputState& in = engine::Input::state();
    // Escape and Backspace are tested before the general search, which would otherwise bind them
    // like other keys.
    if (in.wasPressed(Key::Escape)) {
        stopCapture("");
        return;
    }
    if (in.wasPressed(Key::Backspace)) {
        // With two slots, 1 - captureSlot_ is the other one. If slot 0 is being cleared and slot 1
        // is empty, the action would be left without a key, so the binding stays and the message
        // says why.
        if (InputBindings::key(action, 1 - captureSlot_) == Key::None) {
            stopCapture(std::string(InputBindings::name(action)) + " needs at least one key.");
            return;
        }
        DesktopSettings::bindKey(action, captureSlot_, Key::None);
        stopCapture("");
        return;
    }
    for (int k = 1; k < engine::kKeyCount; ++k) {
        const auto key = static_cast<Key>(k);
        if (!in.wasPressed(key)) continue;
        engine::Status s = DesktopSettings::bindKey(action, captureSlot_, key);
        // The capture ends whether or not the binding was accepted; after a refusal the error is
        // shown and the button must be pressed again. Of several keys pressed in one frame, the
        // lowest-numbered is taken.
        stopCapture(s ? std::string(InputBindings::name(action)) + " is on " + keyLabel(key) + "."
                      : s.error() + ".");
        return;
    }
}

void SettingMenuManger::refresh() {
    const DesktopSettings::Values& v = DesktopSettings::current();
    setText(volumeText[Master], percent(v.masterVolume));
    setText(volumeText[Music], percent(v.musicVolume));
    setText(volumeText[Effects], percent(v.effectsVolume));
    // Passing false sets the toggle without notifying, so filling in the screen does not count as
    // a press.
    if (toggleFullscreen) toggleFullscreen->setIsOn(engine::Display::fullscreen(), false);
    if (toggleVsync) toggleVsync->setIsOn(engine::Display::vsync(), false);
    setText(renderScaleText, percent(v.renderScale));
    setText(qualityText, qualityCaption(v.quality));
    setText(deadZoneText, percent(v.deadZone));
    setText(sensitivityText, percent(v.sensitivity));
    const int scheme = static_cast<int>(v.controlScheme);
    setText(schemeText, kSchemeHints[scheme]);
    struct Mark {
        engine::ui::Image* image;
        const std::vector<engine::ui::Picture>* sprites;
        int index;
    };
    // Each list holds the unselected picture first and the selected one second. With scheme 1,
    // buttons takes entry 1 and the other two take entry 0; an image with fewer than two pictures
    // is left alone.
    for (const Mark& m : {Mark{Tilt, &TiltSprite, 0}, Mark{buttons, &buttonsSprite, 1},
                          Mark{Steering, &SteeringSprite, 2}})
        if (m.image && m.sprites->size() >= 2)
            m.image->picture = (*m.sprites)[m.index == scheme ? 1 : 0];
}

void SettingMenuManger::refreshKeys() {
    for (int a = 0; a < engine::kDriveActionCount; ++a)
        for (int slot = 0; slot < InputBindings::kSlots; ++slot) {
            engine::ui::Button* b = keyButtons[static_cast<size_t>(a)][static_cast<size_t>(slot)];
            if (!b) continue;
            // Both action and slot must match, so only the one button being rebound shows "...".
            const bool waiting = capturing_ == a && captureSlot_ == slot;
            b->caption = waiting ? "..." : keyLabel(InputBindings::key(DriveAction(a), slot));
        }
}

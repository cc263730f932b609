/*
 * Fills the menu scene's pop-ups with widgets and ties them to their controllers. Most builders
 * follow one path: find the pop-up's panel, add a controller component to its root, create labels
 * and buttons, then hand the controller pointers to the widgets it updates. Button callbacks run
 * later and reach the controllers through raw pointers or references, so a controller has to live
 * as long as its buttons. buildPopupScreens sets the order, which matters where one dialog needs a
 * value from another component.
 */
#include "scenes/popup_screens.h"

#include <functional>
#include <string>

#include "menus/BlinkImage.h"
#include "menus/BlinkText.h"
#include "menus/CongratsPopup.h"
#include "menus/FreeGoldOffer.h"
#include "menus/LevelUpMenuManager.h"
#include "menus/MainMenuManager.h"
#include "menus/OnBack.h"
#include "menus/RateUIMenuManager.h"
#include "menus/SettingMenuManger.h"
#include "platform/core/assert.h"
#include "platform/input/bindings.h"
#include "race/GhostPlayer.h"
#include "scenes/ui_kit.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

/// The settings pop-up's panel: 920 × 600 units, a little below the middle so that its top
/// stays clear of the top bar.
constexpr Vec2 kSettingsSize{920, 600};
// Positive y runs downwards in these layouts, which is why buttons anchored to a bottom edge have
// negative offsets.
constexpr float kSettingsDrop = 28;

/// A point of a panel, from its top left corner.
Layout place(Vec2 centre, Vec2 size) {
    // With the anchor in the corner, the offset is simply the centre's position. A 400 × 46 row
    // placed at (240, 200) covers x 40 to 440 and y 177 to 223. Note that Layout::at takes the
    // size before the offset, while this helper takes the centre first.
    return Layout::at({0, 0}, size, centre);
}

// ---- settings ----

/// "Name   [-] 80% [+]" in a row of `width` centred at `centre`.
ui::Label& stepperRow(GameObject& page, const std::string& rowName, Vec2 centre, float width,
                      const std::string& caption, const std::string& lowerName,
                      const std::string& raiseName, std::function<void()> lower,
                      std::function<void()> raise) {
    // The name takes what is left after 170 units kept at the right for the controls, which are
    // anchored to the right edge. In a row 400 wide the name covers 0 to 230, the lower button 230
    // to 274, the value 276 to 348 and the raise button 352 to 396.
    GameObject& row = kit::group(page, rowName, place(centre, {width, 46}));
    kit::label(row, "Name", Layout::at({0, 0.5f}, {width - 170, 46}, {(width - 170) / 2, 0}),
               caption, 24, theme::text, ui::Align::Left);
    kit::button(row, lowerName, Layout::at({1, 0.5f}, {44, 40}, {-148, 0}), "-", std::move(lower),
                theme::quiet, 28);
    // Starts empty. The caller stores the returned label in the controller, which needs it to show
    // the current value.
    ui::Label& value =
        kit::label(row, "Value", Layout::at({1, 0.5f}, {72, 46}, {-88, 0}), "", 24, theme::gold);
    kit::button(row, raiseName, Layout::at({1, 0.5f}, {44, 40}, {-26, 0}), "+", std::move(raise),
                theme::quiet, 28);
    return value;
}

/// "Name   (o )" in a row of `width` centred at `centre`: the name a label like the other rows'.
ui::Toggle& toggleRow(GameObject& page, const std::string& name, Vec2 centre, float width,
                      const std::string& caption, std::function<void(bool)> changed) {
    // The toggle component covers the whole row and the caption is its child, so both move
    // together when the row is placed.
    GameObject& o = page.scene().createObject(name, &page);
    auto& t = o.addComponent<ui::Toggle>();
    t.layout = place(centre, {width, 46});
    t.onValueChanged.push_back(std::move(changed));
    // Uses the same width and offset as the name in stepperRow, so that captions of both kinds of
    // row line up in a column.
    kit::label(o, "Name", Layout::at({0, 0.5f}, {width - 170, 46}, {(width - 170) / 2, 0}), caption,
               24, theme::text, ui::Align::Left);
    return t;
}

// The text is left-aligned inside a box as wide as the rows, so a title given the same centre x
// and width as its rows starts at their left edge: centre 240 and width 400 put both at x 40.
void sectionTitle(GameObject& page, const std::string& name, Vec2 centre, float width,
                  const std::string& text) {
    kit::label(page, name, place(centre, {width, 34}), text, 26, theme::gold, ui::Align::Left)
        .bold = true;
}

// Two columns 400 wide, centred at 240 and 680, cover x 40 to 440 and 480 to 880 of the 920-unit
// panel. The rows are 50 apart and 46 high, so a taller row would run into the next one.
void buildGeneralPage(GameObject& page, SettingMenuManger& s) {
    // The callbacks below copy this pointer. They run long after this function has returned, so
    // they must not refer to its local variables.
    SettingMenuManger* m = &s;
    const float colW = 400, leftX = 240, rightX = 680;
    const float rows[4] = {200, 250, 300, 350};

    sectionTitle(page, "SoundTitle", {leftX, 155}, colW, "Sound");
    // The toggle's new state is dropped, because ToggleSound takes no argument. The two display
    // toggles below work the same way.
    s.toggleSound = &toggleRow(page, "toggleSound", {leftX, rows[0]}, colW, "Sound",
                               [m](bool) { m->ToggleSound(); });
    struct VolumeRow {
        const char* row;
        const char* caption;
        SettingMenuManger::Volume which;
    };
    // Array order is the order on screen, while the enum value decides which volume a row
    // controls. The two can be changed independently.
    const VolumeRow volumes[] = {{"MasterVolume", "Master volume", SettingMenuManger::Master},
                                 {"MusicVolume", "Music", SettingMenuManger::Music},
                                 {"EffectsVolume", "Effects", SettingMenuManger::Effects}};
    for (int i = 0; i < 3; ++i) {
        // Copied to a plain int so that the callbacks can hold it by value; the volumes array is
        // gone by the time a button is pressed.
        const int which = volumes[i].which;
        // Row i uses rows[i + 1] because rows[0] belongs to the sound toggle: master is at y 250,
        // effects at 350. The label is stored under the enum value, not under i, so the controller
        // can look it up by volume.
        s.volumeText[static_cast<size_t>(which)] = &stepperRow(
            page, volumes[i].row, {leftX, rows[i + 1]}, colW, volumes[i].caption, "LowerVolume",
            "RaiseVolume", [m, which] { m->LowerVolume(which); },
            [m, which] { m->RaiseVolume(which); });
    }

    sectionTitle(page, "DisplayTitle", {rightX, 155}, colW, "Display");
    s.toggleFullscreen = &toggleRow(page, "toggleFullscreen", {rightX, rows[0]}, colW, "Fullscreen",
                                    [m](bool) { m->ToggleFullscreen(); });
    s.toggleVsync = &toggleRow(page, "toggleVsync", {rightX, rows[1]}, colW, "Vertical sync",
                               [m](bool) { m->ToggleVsync(); });
    s.renderScaleText = &stepperRow(
        page, "RenderScale", {rightX, rows[2]}, colW, "Render scale", "LowerRenderScale",
        "RaiseRenderScale", [m] { m->LowerRenderScale(); }, [m] { m->RaiseRenderScale(); });
    s.qualityText = &stepperRow(
        page, "Quality", {rightX, rows[3]}, colW, "Quality", "LowerQuality", "RaiseQuality",
        [m] { m->LowerQuality(); }, [m] { m->RaiseQuality(); });
    // "Medium" is the widest value on the page: a size smaller keeps it on one line between
    // the buttons.
    s.qualityText->fontSize = 20;
    // Replaces the box that stepperRow gave the value: 84 units wide instead of 72, about the same
    // centre.
    s.qualityText->layout = Layout::at({1, 0.5f}, {84, 46}, {-88, 0});

    sectionTitle(page, "ControlsTitle", {460, 405}, 840, "Controls");
    struct Choice {
        const char* row;
        const char* caption;
        ui::Image** mark;
        std::vector<ui::Picture>* sprites;
    };
    // Each entry points at the controller fields that its row fills. Go by the caption here, not
    // the field name: Tilt receives the keyboard's mark and Steering the gamepad's. The position
    // in this array is also the number passed to ChangeController, so reordering the rows changes
    // what they select.
    const Choice choices[] = {{"Keyboard", "Keyboard", &s.Tilt, &s.TiltSprite},
                              {"ScreenButtons", "Screen buttons", &s.buttons, &s.buttonsSprite},
                              {"Gamepad", "Gamepad", &s.Steering, &s.SteeringSprite}};
    for (int i = 0; i < 3; ++i) {
        // Centres at x 180, 460 and 740 with a width of 260 leave 20 units between neighbours.
        GameObject& row =
            kit::group(page, choices[i].row, place({180 + 280.0f * i, 450}, {260, 46}));
        // The button fills its row and the check mark is laid over its left end. The mark's two
        // pictures are the same check, faint white at index 0 and gold at index 1, so switching
        // between them changes the colour and not the shape.
        ui::Button& b = kit::button(
            row, "ChangeController", Layout::fill(), choices[i].caption,
            [m, i] { m->ChangeController(i); }, theme::quiet, 24);
        (void)b;
        *choices[i].mark = &kit::picture(row, "Mark", Layout::at({0, 0.5f}, {26, 26}, {24, 0}),
                                         "check", theme::muted);
        *choices[i].sprites = {{"check", Color(1, 1, 1, 0.18f)}, {"check", theme::gold}};
    }
    // Left blank here, as a line for the controller to write under the three choices.
    s.schemeText =
        &kit::label(page, "schemeText", place({460, 492}, {840, 34}), "", 22, theme::muted);
    // These two rows sit below the controls section at y 545, outside the rows array, and reuse
    // the column centres 240 and 680 as literals. Moving the columns means changing them here too.
    s.deadZoneText = &stepperRow(
        page, "DeadZone", {240, 545}, colW, "Gamepad dead zone", "LowerDeadZone", "RaiseDeadZone",
        [m] { m->LowerDeadZone(); }, [m] { m->RaiseDeadZone(); });
    s.sensitivityText = &stepperRow(
        page, "Sensitivity", {680, 545}, colW, "Steering sensitivity", "LowerSensitivity",
        "RaiseSensitivity", [m] { m->LowerSensitivity(); }, [m] { m->RaiseSensitivity(); });
}

/// What a run shows beside the road; each choice is read when a run starts.
void buildRacePage(GameObject& page) {
    // This page needs no controller: its one choice goes straight to GhostPlayer through static
    // calls.
    const float colW = 620, x = 460;
    sectionTitle(page, "RaceTitle", {x, 155}, colW, "While racing");
    ui::Toggle& ghost =
        toggleRow(page, "showGhost", {x, 200}, colW, "Show the ghost of my best run",
                  [](bool on) { GhostPlayer::setGhostShown(on); });
    // Takes the toggle's first state from GhostPlayer while the page is built. No pointer to the
    // toggle is kept, so nothing in this builder updates it afterwards.
    ghost.setIsOn(GhostPlayer::ghostShown(), false);
    kit::label(page, "GhostHint", place({x, 245}, {colW, 34}),
               "A see-through car drives your best run of the level beside you.", 22, theme::muted,
               ui::Align::Left);
}

// One row per drive action, with two key buttons each. The captions must stand in the order of
// DriveAction, since the loop uses one index for the caption, the binding's name and the button
// slots. An action added without a caption would still compile and leave a null pointer at the end
// of the array.
void buildKeysPage(GameObject& page, SettingMenuManger& s) {
    SettingMenuManger* m = &s;
    const char* const captions[kDriveActionCount] = {"Throttle",    "Brake",     "Steer left",
                                                     "Steer right", "Handbrake", "Boost",
                                                     "Pause",       "Reset car"};
    // Header centres are panel positions, while the cells below are measured from their row's left
    // edge at x 40. Key buttons at 430 and 680 in the row therefore stand under the headers at 470
    // and 720.
    kit::label(page, "ActionHeader", place({190, 150}, {260, 30}), "Action", 22, theme::muted,
               ui::Align::Left);
    kit::label(page, "KeyHeader", place({470, 150}, {220, 30}), "Key", 22, theme::muted);
    kit::label(page, "SecondKeyHeader", place({720, 150}, {220, 30}), "Second key", 22,
               theme::muted);
    for (int a = 0; a < kDriveActionCount; ++a) {
        // With eight actions the last row is centred at 190 + 42 × 7 = 484 and ends at 504, just
        // above the message line that starts at 511. A ninth row would land on the message.
        const float y = 190 + 42.0f * a;
        // The object is named after the binding and not the caption, so rewording a caption leaves
        // the object's name alone.
        GameObject& row =
            kit::group(page, std::string(InputBindings::name(static_cast<DriveAction>(a))),
                       place({460, y}, {840, 40}));
        kit::label(row, "Name", Layout::at({0, 0.5f}, {260, 40}, {130, 0}), captions[a], 24,
                   theme::text, ui::Align::Left);
        // Slot 0 holds the first key and slot 1 the second. Both captions start blank, and the
        // controller gets the buttons so that it can show the bound keys.
        s.keyButtons[static_cast<size_t>(a)][0] = &kit::button(
            row, "RemapKey", Layout::at({0, 0.5f}, {220, 36}, {430, 0}), "",
            [m, a] { m->RemapKey(a); }, theme::secondary, 22);
        s.keyButtons[static_cast<size_t>(a)][1] = &kit::button(
            row, "RemapSecondKey", Layout::at({0, 0.5f}, {220, 36}, {680, 0}), "",
            [m, a] { m->RemapSecondKey(a); }, theme::quiet, 22);
    }
    s.keyMessage =
        &kit::label(page, "keyMessage", place({460, 528}, {840, 34}), "", 22, theme::gold);
    kit::button(
        page, "ResetKeys", place({460, 568}, {240, 44}), "Reset keys", [m] { m->ResetKeys(); },
        theme::quiet, 22);
}

// Expects a pop-up whose panel already carries an Image, since the result is used without a check.
// The title is optional and is moved only if it is found.
void buildSettings(GameObject& root) {
    GameObject& panel = kit::panelOf(root);
    // Replaces the panel's existing layout with the larger settings size. This has to match
    // kSettingsSize, because every page below is laid out in coordinates of a 920 × 600 panel.
    panel.getComponent<ui::Image>()->layout =
        Layout::at({0.5f, 0.5f}, kSettingsSize, {0, kSettingsDrop});
    if (Transform* title = panel.transform().find("Title"))
        title->gameObject().getComponent<ui::Label>()->layout =
            Layout::at({0.5f, 0}, {kSettingsSize.x - 40, 60}, {0, 48});
    auto& s = root.addComponent<SettingMenuManger>();
    SettingMenuManger* m = &s;
    // The same two styles are given to the tab buttons below, General as shown and the others as
    // hidden, so the tabs agree with the page that is visible at the start.
    s.tabShown = theme::secondary;
    s.tabHidden = theme::quiet;
    s.generalTab = &kit::button(
        panel, "ShowGeneral", place({270, 105}, {180, 44}), "General", [m] { m->ShowGeneral(); },
        theme::secondary, 24);
    s.keysTab = &kit::button(
        panel, "ShowKeys", place({460, 105}, {180, 44}), "Keys", [m] { m->ShowKeys(); },
        theme::quiet, 24);
    s.raceTab = &kit::button(
        panel, "ShowRace", place({650, 105}, {180, 44}), "Race", [m] { m->ShowRace(); },
        theme::quiet, 24);
    // The pages fill the panel and lie on top of each other, so place() gives the same spot on a
    // page as on the panel, and only one page should be active at a time.
    s.generalPage = &kit::group(panel, "GeneralPage", Layout::fill());
    s.keysPage = &kit::group(panel, "KeysPage", Layout::fill());
    s.racePage = &kit::group(panel, "RacePage", Layout::fill());
    buildGeneralPage(*s.generalPage, s);
    buildKeysPage(*s.keysPage, s);
    buildRacePage(*s.racePage);
    // Hidden only after being filled. The general page stays active as the first one shown.
    s.keysPage->setActive(false);
    s.racePage->setActive(false);
}

// ---- rewards and notices ----

void buildCongrats(GameObject& root, MainMenuManager& nav) {
    MainMenuManager* m = &nav;
    GameObject& panel = kit::panelOf(root);
    // The component goes on the pop-up's root and not on the panel; buildPopupScreens later looks
    // it up there to read the reward.
    auto& c = root.addComponent<CongratsPopup>();
    kit::label(panel, "Offer", Layout::at({0.5f, 0}, {580, 40}, {0, 130}),
               "Thanks for watching! You earned", 28);
    ui::Image& coin = kit::picture(panel, "Coin", Layout::at({0.5f, 0}, {56, 56}, {-70, 210}),
                                   "coin", theme::gold);
    // The blinker needs to be told which image to flash, even though it sits on the same object.
    coin.gameObject().addComponent<BlinkImage>().flashingText = &coin;
    // The amount is left-aligned from x -28, just right of the coin, so longer numbers grow away
    // from it.
    c.requiredCoins =
        &kit::label(panel, "requiredCoins", Layout::at({0.5f, 0}, {200, 70}, {72, 210}), "", 60,
                    theme::gold, ui::Align::Left);
    c.requiredCoins->bold = true;
    // Capturing c by reference is fine after this function returns: c is itself a reference, so
    // the callback refers to the component and not to a local variable.
    ui::Button& collect = kit::button(
        panel, "giveReward", Layout::at({0.5f, 1}, {280, 76}, {0, -64}), "Collect",
        [&c] { c.giveReward(); }, theme::primary, 32);
    // Closing is a second listener beside giveReward, which leaves the reward controller free of
    // any knowledge of the menu.
    collect.addListener([m] { m->CloseSubMenu(); });
}

void buildFreeGold(GameObject& root, MainMenuManager& nav, int reward) {
    MainMenuManager* m = &nav;
    GameObject& panel = kit::panelOf(root);
    auto& offer = root.addComponent<FreeGoldOffer>();
    ui::Image& play = kit::picture(panel, "Play", Layout::at({0.5f, 0}, {72, 72}, {0, 145}), "play",
                                   theme::primary);
    play.gameObject().addComponent<BlinkImage>().flashingText = &play;
    kit::label(panel, "Offer", Layout::at({0.5f, 0}, {580, 40}, {0, 220}), "Watch a short video",
               28);
    // The amount is written into the text once, at build time. A later change of the reward would
    // not show here.
    kit::label(panel, "Offer2", Layout::at({0.5f, 0}, {580, 40}, {0, 256}),
               "and get " + std::to_string(reward) + " gold for free.", 28);
    ui::Button& watch = kit::button(
        panel, "ShowRewardedAdd", Layout::at({0.5f, 1}, {300, 76}, {0, -64}), "Watch video",
        [&offer] { offer.ShowRewardedAdd(); }, theme::primary, 32);
    watch.addListener([m] { m->CloseSubMenu(); });
}

void buildLevelUp(GameObject& root, MainMenuManager& nav) {
    MainMenuManager* m = &nav;
    GameObject& panel = kit::panelOf(root);
    auto& up = root.addComponent<LevelUpMenuManager>();
    ui::Label& news = kit::label(panel, "NewRank", Layout::at({0.5f, 0}, {580, 36}, {0, 112}),
                                 "NEW RANK", 26, theme::primary);
    news.bold = true;
    news.gameObject().addComponent<BlinkText>().flashingText = &news;
    // The sentence is split in two labels that meet: this one is right-aligned and ends at x 110,
    // the rank is left-aligned and starts at 124. The gap stays the same however many digits the
    // rank has.
    kit::label(panel, "Reached", Layout::at({0.5f, 0}, {300, 40}, {-40, 165}), "You are now rank",
               28, theme::text, ui::Align::Right);
    up.rankText = &kit::label(panel, "rankText", Layout::at({0.5f, 0}, {120, 64}, {184, 163}), "",
                              56, theme::gold, ui::Align::Left);
    up.rankText->bold = true;
    kit::label(panel, "Bonus", Layout::at({0.5f, 0}, {260, 40}, {-70, 235}), "Rank bonus", 26,
               theme::muted, ui::Align::Right);
    kit::picture(panel, "Coin", Layout::at({0.5f, 0}, {40, 40}, {90, 235}), "coin", theme::gold);
    // Same arrangement as the rank: the bonus text ends at 60, the coin covers 70 to 110 and the
    // amount grows rightwards from 120.
    up.requiredCoins =
        &kit::label(panel, "requiredCoins", Layout::at({0.5f, 0}, {120, 48}, {180, 235}), "", 36,
                    theme::gold, ui::Align::Left);
    ui::Button& collect = kit::button(
        panel, "giveReward", Layout::at({0.5f, 1}, {280, 76}, {0, -64}), "Collect",
        [&up] { up.giveReward(); }, theme::primary, 32);
    collect.addListener([m] { m->CloseSubMenu(); });
}

// Only a notice, so there is no controller; OK goes directly to the menu manager.
void buildNoVideo(GameObject& root, MainMenuManager& nav) {
    MainMenuManager* m = &nav;
    GameObject& panel = kit::panelOf(root);
    kit::picture(panel, "Icon", Layout::at({0.5f, 0}, {64, 64}, {0, 140}), "clock", theme::muted);
    kit::label(panel, "Notice", Layout::at({0.5f, 0}, {580, 40}, {0, 212}),
               "No video is ready right now.", 28);
    kit::label(panel, "Notice2", Layout::at({0.5f, 0}, {580, 40}, {0, 248}),
               "Please try again in a little while.", 26, theme::muted);
    kit::button(
        panel, "CloseSubMenu", Layout::at({0.5f, 1}, {220, 72}, {0, -64}), "OK",
        [m] { m->CloseSubMenu(); }, theme::secondary, 30);
}

// Unlike the builders above, this one creates its own pop-up. kit::popup returns the panel and
// hands the root back through the last argument, and the controller has to go on that root.
GameObject& buildQuitDialog(GameObject& canvas, GameObject* back) {
    GameObject* root = nullptr;
    GameObject& panel = kit::popup(canvas, "QuitMenu", "Leave Varnok?", {560, 320}, &root);
    auto& quit = root->addComponent<OnBack>();
    quit.back = back;
    kit::label(panel, "Saved", Layout::at({0.5f, 0}, {500, 40}, {0, 130}),
               "Your progress is saved.", 28, theme::muted);
    kit::button(
        panel, "Stay", Layout::at({0.5f, 1}, {200, 72}, {-115, -60}), "Stay",
        [&quit] { quit.Stay(); }, theme::quiet, 30);
    kit::button(
        panel, "QuitGame", Layout::at({0.5f, 1}, {200, 72}, {115, -60}), "Quit",
        [&quit] { quit.QuitGame(); }, theme::danger, 30);
    root->setActive(false);
    return *root;
}

}  // namespace

// The order carries meaning: Id 1 gets the car, 2 the flag and 3 the gamepad.
std::vector<ui::Picture> promoPictures() {
    return {{"car", theme::cash}, {"flag", theme::gold}, {"gamepad", theme::secondary}};
}

GameObject& buildRateUsDialog(GameObject& parent, const std::string& name) {
    GameObject* root = nullptr;
    // The title is empty because each of the two pages brings its own heading.
    GameObject& panel = kit::popup(parent, name, "", {640, 360}, &root);
    auto& rate = root->addComponent<RateUIMenuManager>();
    RateUIMenuManager* r = &rate;

    GameObject& ui1 = kit::group(panel, "UI1", Layout::fill());
    kit::label(ui1, "Question", Layout::at({0.5f, 0}, {580, 60}, {0, 50}), "Enjoying Varnok?", 40,
               theme::gold);
    kit::picture(ui1, "Star", Layout::at({0.5f, 0}, {72, 72}, {0, 150}), "star", theme::gold);
    kit::button(
        ui1, "enjoyingGame", Layout::at({0.5f, 1}, {240, 72}, {-135, -60}), "Yes, I do!",
        [r] { r->enjoyingGame(); }, theme::primary, 28);
    kit::button(
        ui1, "closeRateUs", Layout::at({0.5f, 1}, {240, 72}, {135, -60}), "Not really",
        [r] { r->closeRateUs(); }, theme::quiet, 28);

    // Built over the first page in the same space. Three buttons of 180 units at -200, 0 and 200
    // leave 20 between them.
    GameObject& ui2 = kit::group(panel, "UI2", Layout::fill());
    kit::label(ui2, "Invitation", Layout::at({0.5f, 0}, {580, 60}, {0, 50}), "Would you rate us?",
               40, theme::gold);
    kit::label(ui2, "Ask", Layout::at({0.5f, 0}, {560, 44}, {0, 130}),
               "A rating in the store helps a lot!", 28);
    kit::button(
        ui2, "RateUSURL", Layout::at({0.5f, 1}, {180, 66}, {-200, -60}), "Rate now",
        [r] { r->RateUSURL(); }, theme::primary, 26);
    kit::button(
        ui2, "closeRateUs", Layout::at({0.5f, 1}, {180, 66}, {0, -60}), "Later",
        [r] { r->closeRateUs(); }, theme::quiet, 26);
    kit::button(
        ui2, "NeverShoRateUS", Layout::at({0.5f, 1}, {180, 66}, {200, -60}), "Never",
        [r] { r->NeverShoRateUS(); }, theme::quiet, 26);
    // The dialog has to open on the question, so the second page starts hidden. The controller
    // receives both pages below to switch between them.
    ui2.setActive(false);

    rate.UI1 = &ui1;
    rate.UI2 = &ui2;
    root->setActive(false);
    return *root;
}

void buildPopupScreens(Scene& scene, GameObject& canvas, MainMenuManager& nav) {
    buildSettings(kit::screen(scene, "SETTING_MENU"));
    // Kept in a variable because the free gold pop-up needs the Reward of the component that
    // buildCongrats adds to it. Building free gold first would find no component to read.
    GameObject& congrats = kit::screen(scene, "CONGRATS_POPUP");
    buildCongrats(congrats, nav);
    buildFreeGold(kit::screen(scene, "FREE_GOLD_POPUP"), nav,
                  congrats.getComponent<CongratsPopup>()->Reward);
    buildLevelUp(kit::screen(scene, "LEVEL_UP"), nav);
    buildNoVideo(kit::screen(scene, "NO_VIDEO_POPUP"), nav);
    nav.rateUsMenu = &buildRateUsDialog(canvas, "RateUsMenu");
    // Reads nav.backButton now, so the menu manager must have it before this function is called.
    // The dialog keeps the pointer as it is at this moment.
    OnBack* quit = buildQuitDialog(canvas, nav.backButton).getComponent<OnBack>();
    // The button stands on the main menu, 30 units from the right edge and 22 from the bottom,
    // while the component it calls lives on the hidden dialog.
    kit::button(
        kit::screen(scene, "MAIN_MENU"), "AskToQuit", Layout::at({1, 1}, {150, 56}, {-105, -50}),
        "Quit", [quit] { quit->AskToQuit(); }, theme::quiet, 26);
}

}  // namespace scenes

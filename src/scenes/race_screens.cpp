/*
 * Builds the whole screen tree of a run under one canvas and wires it up. Buttons call methods of
 * the manager component of their screen, and the managers hold pointers to the objects they show
 * or hide. Pop-ups, results and overlays are built up front and switched off, so showing one later
 * means activating it. The HUD manager holds the revive offer, results, curtain and loading
 * screen, while the pause screen goes to the spawner. The extras are built last, because they read
 * the filled `RaceScreens`.
 */
#include "scenes/race_screens.h"

#include "menus/FadeOut.h"
#include "platform/core/scene.h"
#include "platform/vehicles/mobile_controls.h"
#include "race/BriefingText.h"
#include "race/GameOverMenuManager.h"
#include "race/HudMenuManager.h"
#include "race/RaceKeys.h"
#include "race/ReadyToGO.h"
#include "race/ReviveMenuManager.h"
#include "race/Timer.h"
#include "race/VehicleSpawner.h"
#include "scenes/popup_screens.h"
#include "scenes/ui_kit.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

// A button without a caption, showing just a picture in the text colour. The driving buttons pass
// a null `onClick`, since their objects are handed to `MobileControls` instead; that is also why
// the object is returned and not the button.
GameObject& hudButton(GameObject& parent, const std::string& name, Layout layout,
                      const std::string& picture, std::function<void()> onClick, Color color) {
    ui::Button& b = kit::button(parent, name, layout, "", std::move(onClick), color);
    b.picture = {picture, theme::text};
    return b.gameObject();
}

}  // namespace

// `spawner` may be null: the pause and reset buttons then do nothing, and no keys are attached.
// The returned pointers are all set, but they refer to objects of the scene and do not own them.
RaceScreens buildRaceScreens(Scene& scene, VehicleSpawner* spawner, RaceScreenOptions options) {
    RaceScreens out;
    // `out.canvas` is the "Screens" group inside "Canvas", not "Canvas" itself. Its child "HUD" is
    // looked up by name when the extras are built, so the two names must stay in step.
    GameObject& canvas = kit::group(scene.createObject("Canvas"), "Screens", Layout::fill());
    out.canvas = &canvas;

    // ---- HUD ----
    GameObject& hudRoot = kit::group(canvas, "HUD", Layout::fill());
    auto& hud = hudRoot.addComponent<HudMenuManager>();
    out.hud = &hud;
    kit::picture(hudRoot, "HealthIcon", Layout::at({0, 0}, {34, 34}, {36, 36}), "heart",
                 theme::danger);
    // Back and bar share a centre, and the back is 6 units larger each way (260 against 254, 24
    // against 18), which leaves a rim of 3 units around the bar.
    kit::image(hudRoot, "HealthBack", Layout::at({0, 0}, {260, 24}, {194, 36}),
               Color(0, 0, 0, 0.55f), 12)
        .blocksInput = false;
    ui::Image& bar = kit::image(hudRoot, "PlayerHealth", Layout::at({0, 0}, {254, 18}, {194, 36}),
                                Color::hex(0x43aa8b), 9);
    // With a horizontal fill the bar can show a share of the health while its layout stays the
    // same.
    bar.fill = ui::FillMethod::Horizontal;
    bar.blocksInput = false;
    hud.PlayerHealth = &bar;

    kit::image(hudRoot, "ClockBack", Layout::at({0.5f, 0}, {220, 56}, {0, 112}), theme::panel, 14)
        .blocksInput = false;
    kit::picture(hudRoot, "ClockIcon", Layout::at({0.5f, 0}, {30, 30}, {-78, 112}), "clock",
                 theme::text);
    ui::Label& clock = kit::label(hudRoot, "timerLabel",
                                  Layout::at({0.5f, 0}, {160, 50}, {16, 112}), "00 : 00", 34);
    clock.bold = true;

    // The handler keeps a copy of the pointer and tests it at the click, not when the button is
    // built.
    hudButton(
        hudRoot, "PauseGame", Layout::at({1, 0}, {64, 64}, {-50, 44}), "pause",
        [spawner] {
            if (spawner) spawner->PauseGame();
        },
        theme::quiet);
    hudButton(
        hudRoot, "ResetCar", Layout::at({1, 0}, {64, 64}, {-126, 44}), "reset",
        [spawner] {
            if (spawner) spawner->ResetCar();
        },
        theme::quiet);

    // On-screen driving buttons (mouse or touch); keyboard and gamepad drive as well.
    GameObject& pad = kit::group(hudRoot, "DrivingButtons", Layout::fill());
    auto& controls = pad.addComponent<MobileControls>();
    const Color key = Color(0.1f, 0.14f, 0.2f, 0.55f);
    controls.left = &hudButton(pad, "left", Layout::at({0, 1}, {110, 110}, {80, -80}), "arrow_left",
                               nullptr, key);
    controls.right = &hudButton(pad, "right", Layout::at({0, 1}, {110, 110}, {205, -80}),
                                "arrow_right", nullptr, key);
    controls.brake = &hudButton(pad, "brake", Layout::at({1, 1}, {110, 110}, {-205, -80}),
                                "arrow_down", nullptr, key);
    controls.accelerate = &hudButton(pad, "accelerate", Layout::at({1, 1}, {110, 110}, {-80, -80}),
                                     "arrow_up", nullptr, key);
    // The upper row clears the lower one: this button spans 160 to 230 above the bottom edge, and
    // the brake below it ends at 80 + 55 = 135.
    controls.handbrake = &hudButton(pad, "handbrake", Layout::at({1, 1}, {90, 70}, {-205, -195}),
                                    "pause", nullptr, key);
    controls.boost = &hudButton(pad, "boost", Layout::at({1, 1}, {90, 70}, {-80, -195}), "play",
                                nullptr, Color(0.97f, 0.5f, 0, 0.6f));
    out.controls = &controls;

    // ---- start sequence ----
    GameObject& startObj = scene.createObject("ReadyToGO");
    auto& start = startObj.addComponent<ReadyToGO>();
    out.start = &start;
    GameObject& black =
        kit::image(canvas, "blackImage", Layout::fill(), Color(0, 0, 0, 0.35f)).gameObject();
    black.setActive(false);
    start.blackImage = &black;
    start.rcMobileButton = &controls;
    // The order is that of the countdown: index 0 of `TextArray` is "3" and index 3 is "GO!". The
    // four labels share one spot, so two active at once would overlap.
    for (const char* t : {"3", "2", "1", "GO!"}) {
        ui::Label& l = kit::label(canvas, std::string("Count") + t,
                                  Layout::at({0.5f, 0.4f}, {400, 160}), t, 140, theme::primary);
        l.bold = true;
        l.gameObject().setActive(false);
        start.TextArray.push_back(&l.gameObject());
    }
    // `popup` returns the panel that takes the content and hands back the root through its last
    // argument. The root is what has to be shown or hidden, here and for the pop-ups below.
    GameObject* missionRoot = nullptr;
    GameObject& mission = kit::popup(canvas, "MissionInfo", "Mission", {760, 420}, &missionRoot);
    // A black of 0.25 alpha keeps the scene visible behind the briefing. This relies on `popup`
    // having put an image on the root.
    missionRoot->getComponent<ui::Image>()->color = Color(0, 0, 0, 0.25f);
    kit::label(mission, "Briefing", Layout::at({0.5f, 0.45f}, {680, 200}), "", 30, theme::text)
        .gameObject()
        .addComponent<BriefingText>();
    // The capture refers to the component itself and not to the local name, so it stays valid
    // after this function returns, for as long as the component exists.
    kit::button(
        mission, "StartGame", Layout::at({0.5f, 1}, {280, 80}, {0, -70}), "START",
        [&start] { start.StartGame(); }, theme::primary, 40);
    missionRoot->setActive(false);
    start.MissionInfo = missionRoot;

    // ---- timer ----
    auto& timer = scene.createObject("Timer").addComponent<Timer>();
    timer.timerLabel = &clock;
    out.timer = &timer;

    // ---- revive offer ----
    GameObject* reviveRoot = nullptr;
    GameObject& revive = kit::popup(canvas, "reviveMenu", "Keep going?", {680, 400}, &reviveRoot);
    auto& reviveMgr = reviveRoot->addComponent<ReviveMenuManager>();
    kit::label(revive, "Offer", Layout::at({0.5f, 0.42f}, {600, 120}),
               "Watch a video to continue with full health and a fresh clock.", 28);
    // The two answers mirror each other: centres 290 apart and widths of 260 leave a gap of 30.
    kit::button(
        revive, "YesRevive", Layout::at({0.5f, 1}, {260, 76}, {-145, -70}), "Watch video",
        [&reviveMgr] { reviveMgr.YesRevive(); }, theme::primary, 30);
    kit::button(
        revive, "NoRevive", Layout::at({0.5f, 1}, {260, 76}, {145, -70}), "No thanks",
        [&reviveMgr] { reviveMgr.NoRevive(); }, theme::quiet, 30);
    reviveRoot->setActive(false);
    // The HUD manager is the one holder of this root; `RaceScreens` does not carry it.
    hud.reviveMenu = reviveRoot;

    // ---- pause ----
    GameObject* pauseRoot = nullptr;
    GameObject& pause = kit::popup(canvas, "PauseMenu", "Paused", {520, 460}, &pauseRoot);
    auto& pauseMgr = pauseRoot->addComponent<PauseMenuManager>();
    // The same option goes to the results manager below, so that Retry means the same on both
    // screens.
    pauseMgr.retryReplaysScene = options.retryReplaysScene;
    kit::button(
        pause, "Resume", Layout::at({0.5f, 0}, {320, 76}, {0, 150}), "Resume",
        [&pauseMgr] { pauseMgr.Resume(); }, theme::primary, 32);
    kit::button(
        pause, "Retry", Layout::at({0.5f, 0}, {320, 76}, {0, 250}), "Retry",
        [&pauseMgr] { pauseMgr.Retry(); }, theme::secondary, 32);
    kit::button(
        pause, "Continue", Layout::at({0.5f, 0}, {320, 76}, {0, 350}), "Garage",
        [&pauseMgr] { pauseMgr.Continue(); }, theme::quiet, 32);
    pauseRoot->setActive(false);
    out.pauseMenu = pauseRoot;
    if (spawner) {
        spawner->PauseMenu = pauseRoot;
        // The keys sit on the canvas and not on the pause screen, which starts inactive, so they
        // can work while that screen is hidden.
        canvas.addComponent<RaceKeys>().spawner = spawner;
    }

    // ---- results ----
    GameObject& results =
        kit::image(canvas, "gameOverMenu", Layout::fill(), theme::dim).gameObject();
    auto& go = results.addComponent<GameOverMenuManager>();
    go.numberedLevels = options.numberedLevels;
    go.retryReplaysScene = options.retryReplaysScene;
    GameObject& panel =
        kit::image(results, "Panel", Layout::at({0.5f, 0.5f}, {780, 560}), theme::panel, 18)
            .gameObject();
    // Both outcome groups fill the same panel, and their titles, like the next-level and skip
    // buttons, share a position, so one group at a time should be active. What both outcomes need,
    // such as stars, gold, Retry and Garage, is a child of the panel itself.
    GameObject& win = kit::group(panel, "WinUI", Layout::fill());
    kit::label(win, "Title", Layout::at({0.5f, 0}, {700, 70}, {0, 56}), "Level complete!", 46,
               theme::gold)
        .bold = true;
    GameObject& fail = kit::group(panel, "FailUI", Layout::fill());
    kit::label(fail, "Title", Layout::at({0.5f, 0}, {700, 70}, {0, 56}), "Mission failed", 46,
               theme::danger)
        .bold = true;
    // The offsets come out as -120, 0 and 120; with pictures 96 wide that leaves 24 between stars.
    // They enter `starsList` from left to right.
    for (int i = 0; i < 3; ++i) {
        ui::Image& star = kit::picture(panel, "Star" + std::to_string(i + 1),
                                       Layout::at({0.5f, 0}, {96, 96}, {(i - 1) * 120.0f, 160}),
                                       "star_empty", theme::gold);
        go.starsList.push_back(&star);
    }
    // Index 0 is the filled star and index 1 the empty one, so the order must not be swapped.
    go.starsSpriteList = {{"star", theme::gold}, {"star_empty", theme::muted}};
    kit::picture(panel, "GoldIcon", Layout::at({0.5f, 0}, {40, 40}, {-50, 262}), "coin",
                 theme::gold);
    go.goldReward = &kit::label(panel, "goldReward", Layout::at({0.5f, 0}, {160, 50}, {110, 262}),
                                "0", 38, theme::gold, ui::Align::Left);
    // As a child of the fail group, this line can show only while that group is active, and it
    // also has to be switched on itself.
    go.freeMode = &kit::label(fail, "freeMode", Layout::at({0.5f, 0}, {400, 36}, {0, 310}), "", 24,
                              theme::muted);
    go.freeMode->gameObject().setActive(false);

    go.nextLevelButton = &kit::button(
                              win, "NextLevel", Layout::at({0.5f, 1}, {230, 76}, {0, -150}),
                              "Next level", [&go] { go.NextLevel(); }, theme::primary, 30)
                              .gameObject();
    kit::button(
        panel, "Retry", Layout::at({0.5f, 1}, {230, 76}, {-250, -60}), "Retry",
        [&go] { go.Retry(); }, theme::secondary, 30);
    kit::button(
        panel, "Continue", Layout::at({0.5f, 1}, {230, 76}, {250, -60}), "Garage",
        [&go] { go.Continue(); }, theme::quiet, 30);
    // The price stands as fixed text in this caption and again in the confirmation below, so a
    // change of price has to reach both.
    ui::Button& skip = kit::button(
        fail, "skipButton", Layout::at({0.5f, 1}, {300, 76}, {0, -150}), "Skip level (500)",
        [&go] { go.skipButtonClick(); }, theme::primary, 28);
    skip.picture = {"coin", theme::gold};
    go.skipButton = &skip.gameObject();
    go.WinUI = &win;
    go.FailUI = &fail;

    GameObject* skipRoot = nullptr;
    // A child of the results screen, so the confirmation disappears along with it.
    GameObject& skipPanel =
        kit::popup(results, "SkipUI", "Skip this level?", {600, 340}, &skipRoot);
    kit::label(skipPanel, "Price", Layout::at({0.5f, 0.45f}, {520, 60}), "It costs 500 gold.", 30);
    kit::button(
        skipPanel, "skipLevelYesClick", Layout::at({0.5f, 1}, {200, 70}, {-120, -60}), "Skip",
        [&go] { go.skipLevelYesClick(); }, theme::primary, 30);
    kit::button(
        skipPanel, "skipLevelNoClick", Layout::at({0.5f, 1}, {200, 70}, {120, -60}), "Cancel",
        [&go] { go.skipLevelNoClick(); }, theme::quiet, 30);
    skipRoot->setActive(false);
    go.SkipUI = skipRoot;

    // The rate-us offer, two pages: whether the player enjoys the game, then the invitation.
    go.RateUsUI = &buildRateUsDialog(results, "RateUsUI");
    // Hides everything built under the results at once, while each child keeps its own active
    // state for when the screen is shown.
    results.setActive(false);
    hud.gameOverMenu = &results;

    // ---- overlays ----
    GameObject& curtain =
        kit::image(canvas, "BlackCurtain", Layout::fill(), Color::black()).gameObject();
    // The curtain covers the full screen, so it has to let the pointer through, or it would take
    // the clicks meant for the screens beneath.
    curtain.getComponent<ui::Image>()->blocksInput = false;
    curtain.addComponent<FadeOut>();
    curtain.setActive(false);
    hud.BlackCurtain = &curtain;
    GameObject& loading =
        kit::image(canvas, "loading", Layout::fill(), theme::backdrop).gameObject();
    kit::label(loading, "Text", Layout::at({0.5f, 0.5f}, {600, 80}), "Loading...", 44);
    loading.setActive(false);
    hud.loading = &loading;
    out.results = &go;
    out.resultsPanel = &panel;
    // Has to follow the two assignments above: with `results` or `resultsPanel` still null, the
    // run's times would be left out without any error.
    buildRaceHudExtras(scene, out, options.extras);
    return out;
}

}  // namespace scenes

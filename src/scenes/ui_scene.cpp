// "UIScene": the menu scene with the progress-record owner, the ad facade and the AdMob adapter,
// the navigator, its four full-screen menus and its eleven pop-ups.
#include "scenes/menu_screens.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

#include "ads/AdmobAds.h"
#include "ads/AdsManager.h"
#include "menus/MainMenuManager.h"
#include "platform/core/settings.h"
#include "race/GhostPlayer.h"
#include "race/level_data.h"
#include "state/PlayerData.h"
#include "state/PlayerDataController.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

/// The default data a new progress record is seeded from. A win pays 100 to 149 gold, so the
/// second vehicle (500 gold) is in reach after four or five wins from the starting 100. Stats are
/// chosen so that even five upgrades (× 1.61) stay inside the garage's bars (220, 50, 100, 100).
void addDefaultData(Scene& scene, PlayerDataController& controller) {
    // PlayerDataController reads the defaults through defaultPlayerDataObject and
    // getComponent<PlayerData>(), so they sit on an object of their own instead of being passed as
    // values. The last vehicle is the tight case for the garage bars: 135 × 1.61 is about 217 of
    // 220, and 30 × 1.61 about 48 of 50.
    GameObject& o = scene.createObject("DefaultPlayerData");
    auto& d = o.addComponent<PlayerData>();
    d.PlayerGold = 100;
    d.PlayerCash = 100;
    // Sets the length of a new record's StarsList and the highest level number
    // keepSelectionsInRange() accepts from a save file.
    d.TotalLevels = level::numberedLevelCount();
    //            ID  unlock upgrade lvl  speed  acc   ctrl  n2o  locked full
    d.CarsList = {{1, 0, 300, 0, 80, 14, 36, 20, false, false},
                  {2, 500, 450, 0, 95, 18, 42, 28, true, false},
                  {3, 1500, 600, 0, 106, 22, 48, 36, true, false},
                  {4, 3000, 800, 0, 120, 26, 55, 46, true, false},
                  {5, 6000, 1000, 0, 135, 30, 60, 58, true, false}};
    // IDs run from 1 in list order, like the vehicles above, because the saved selection is
    // clamped to 1 up to the list's size.
    d.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
    // Has to be set before the controller's onCreate() runs: with no save file, Load() seeds the
    // record from here, and without it the new record would have no vehicles.
    controller.defaultPlayerDataObject = &o;
}

// Makes a canvas-filling image as the menu's root and hangs the heading on it. Callers add their
// widgets to the returned object, so switching that one object on or off shows or hides the whole
// menu.
GameObject& fullMenu(GameObject& canvas, const std::string& name, const std::string& title,
                     Color tint) {
    GameObject& menu = kit::image(canvas, name, Layout::fill(), tint).gameObject();
    kit::label(menu, "Title", Layout::at({0.5f, 0}, {900, 80}, {0, 130}), title, 52, theme::text);
    return menu;
}

}  // namespace

// Makes a fresh set of objects on every call without looking for existing ones. When the menu
// scene loads again, the second PlayerDataController finds the live one in onCreate() and destroys
// itself, so the record keeps its first owner.
void addRunServices(Scene& scene) {
    // The progress-record owner first: its default data is wired before anything is created.
    GameObject& dataOwner = scene.createObject("PlayerDataController");
    auto& controller = dataOwner.addComponent<PlayerDataController>();
    addDefaultData(scene, controller);

    // The ad facade and the AdMob adapter, made with the first scene and kept across loads.
    scene.createObject("AdsManager").addComponent<AdsManager>();
    // The advert unit ids come from the build's settings, so a build with other units needs no
    // change here.
    auto& admob = scene.createObject("AdmobAds").addComponent<AdmobAds>();
    admob.androidBanner = Settings::getString("admob_banner_id");
    admob.androidInterstitial = Settings::getString("admob_interstitial_id");
    admob.androidVideoAd = Settings::getString("admob_rewarded_id");
}

// Tests both singletons but creates all or none: if just the ad facade is missing, a second record
// owner is made as well and removes itself in onCreate().
void ensureRunServices(Scene& scene) {
    if (!PlayerDataController::Instance || !AdsManager::instance) addRunServices(scene);
}

// Works in two passes: first it builds the services, the navigator object and the widgets, then it
// fills the navigator's fields from what was built. The widget names are part of the wiring, since
// several objects are fetched again by name at the end.
void buildUiScene(Scene& scene) {
    addRunServices(scene);

    GameObject& navObj = scene.createObject("MainMenuManager");
    auto& nav = navObj.addComponent<MainMenuManager>();
    // The click handlers run long after this function has returned, so they copy this pointer. The
    // navigator component therefore has to live at least as long as the buttons.
    MainMenuManager* m = &nav;

    // `canvas` is the Background image inside the Canvas object, not the Canvas object itself;
    // menus, bar, back button and pop-ups are all its children.
    GameObject& canvas =
        kit::image(scene.createObject("Canvas"), "Background", Layout::fill(), theme::backdrop)
            .gameObject();

    // ---- the four full-screen menus, in MenuNames order ----
    GameObject& mainMenu = fullMenu(canvas, "MAIN_MENU", "", Color::clear());
    // Stands in for the heading, which fullMenu() was given as an empty string.
    kit::label(mainMenu, "GameTitle", Layout::at({0.5f, 0.28f}, {1000, 130}), "VARNOK", 120,
               theme::primary)
        .bold = true;
    // Shares the title's anchor and is moved 85 units down from it, so the two keep their distance
    // at any screen height.
    kit::label(mainMenu, "Tagline", Layout::at({0.5f, 0.28f}, {1000, 50}, {0, 85}),
               "stunt driving in the sky", 32, theme::muted);
    kit::button(
        mainMenu, "StartMenuDrive", Layout::at({0.5f, 0.56f}, {360, 96}), "PLAY",
        [m] { m->StartMenuDrive(); }, theme::primary, 48);
    // Shared by the four buttons of the lower row. They are 210 wide with centres 230 apart (-345,
    // -115, 115, 345), which leaves gaps of 20 and centres the row; a fifth button means new
    // offsets for all of them.
    const float rowY = 0.78f;
    kit::button(
        mainMenu, "RateUs", Layout::at({0.5f, rowY}, {210, 64}, {-345, 0}), "Rate us",
        [m] { m->RateUs(); }, theme::quiet);
    kit::button(
        mainMenu, "MoreGames", Layout::at({0.5f, rowY}, {210, 64}, {-115, 0}), "More games",
        [m] { m->MoreGames(); }, theme::quiet);
    kit::button(
        mainMenu, "FB", Layout::at({0.5f, rowY}, {210, 64}, {115, 0}), "Community",
        [m] { m->FB(); }, theme::quiet);
    kit::button(
        mainMenu, "OpenExchange", Layout::at({0.5f, rowY}, {210, 64}, {345, 0}), "Reward points",
        [m] { m->OpenExchange(); }, theme::quiet);
    // Has no caption of its own because the picture below covers its face. The reference is kept
    // so that the navigator can be given the button as promoIcon.
    ui::Button& promo = kit::button(
        mainMenu, "promoIcon", Layout::at({1, 0.56f}, {150, 150}, {-120, 0}), "",
        [m] { m->PromoteGame(); }, theme::panel);
    // Starts with the same picture and tint as the first entry of promoSpriteList, set at the end
    // of this function; change the two together.
    ui::Image& promoImage =
        kit::picture(promo.gameObject(), "promoImage", Layout::fill(16), "gamepad", theme::gold);
    // Anchored to the button's lower edge and pushed 22 units further, so the text stands below
    // the icon instead of over the picture.
    kit::label(promo.gameObject(), "Caption", Layout::at({0.5f, 1}, {200, 30}, {0, 22}),
               "Our games", 22, theme::muted);

    GameObject& garage = fullMenu(canvas, "VEHICLE_MENU", "Garage", Color::clear());
    kit::button(
        garage, "openGameModesMenu", Layout::at({1, 1}, {260, 84}, {-170, -80}), "NEXT",
        [m] { m->openGameModesMenu(); }, theme::primary, 40);
    // Buy and Upgrade form a centred pair: 240 wide with centres at -130 and +130, they leave a
    // gap of 20.
    kit::button(
        garage, "openCarUnlockPopup", Layout::at({0.5f, 1}, {240, 72}, {-130, -80}), "Buy",
        [m] { m->openCarUnlockPopup(); }, theme::secondary);
    kit::button(
        garage, "openCarUpGradePopup", Layout::at({0.5f, 1}, {240, 72}, {130, -80}), "Upgrade",
        [m] { m->openCarUpGradePopup(); }, theme::secondary);
    kit::button(
        garage, "BackToStartMenu", Layout::at({0, 1}, {200, 64}, {140, -80}), "Menu",
        [m] { m->BackToStartMenu(); }, theme::quiet);

    // This menu and the next get just a heading here and no local reference; they are fetched by
    // name further down, so the strings must stay the same in both places.
    fullMenu(canvas, "MODE_SELCT_MENU", "Choose a mode", Color::clear());
    fullMenu(canvas, "ENVIORNMENT_SELECTION", "Choose a track set", Color::clear());

    // ---- the bar over every menu: balances, rank, settings and free gold ----
    GameObject& bar =
        kit::image(canvas, "TopBar", Layout::span({0, 0}, {1, 0}), theme::panel).gameObject();
    // The span from (0, 0) to (1, 0) covers the full width but has no height; this offset pulls
    // the lower edge down to make the bar 76 units tall.
    bar.getComponent<ui::Image>()->layout.offsetMax = {0, 76};
    // The middle of the bar stays free for the advert banner.
    kit::picture(bar, "GoldIcon", Layout::at({0, 0.5f}, {34, 34}, {30, 0}), "coin", theme::gold);
    // The 100 units centred on 104 run from 54 to 154, just short of the cash icon, which begins
    // at 155. Widening this label means moving everything to its right.
    kit::label(bar, "PlayerGoldText", Layout::at({0, 0.5f}, {100, 50}, {104, 0}), "0", 30,
               theme::gold, ui::Align::Left);
    kit::picture(bar, "CashIcon", Layout::at({0, 0.5f}, {34, 34}, {172, 0}), "cash", theme::cash);
    kit::label(bar, "PlayerCashText", Layout::at({0, 0.5f}, {100, 50}, {246, 0}), "0", 30,
               theme::cash, ui::Align::Left);
    kit::label(bar, "RankCaption", Layout::at({0, 0.5f}, {60, 50}, {326, 0}), "Rank", 22,
               theme::muted, ui::Align::Left);
    kit::label(bar, "PlayerRankText", Layout::at({0, 0.5f}, {40, 50}, {378, 0}), "1", 30,
               theme::text, ui::Align::Left);
    kit::button(
        bar, "AdGold", Layout::at({1, 0.5f}, {150, 52}, {-210, 0}), "+ Gold", [m] { m->AdGold(); },
        theme::primary, 26);
    kit::button(
        bar, "openSettings", Layout::at({1, 0.5f}, {110, 52}, {-70, 0}), "Settings",
        [m] { m->openSettings(); }, theme::quiet, 24);
    // Belongs to the canvas and not to a menu, so one button serves them all and the navigator
    // holds it as backButton. Centred at 112 and 56 high, it starts at 84, just under the 76-unit
    // bar.
    ui::Button& back = kit::button(
        canvas, "backButton", Layout::at({0, 0}, {130, 56}, {85, 112}), "< Back",
        [m] { m->handleBackMenu(); }, theme::quiet, 26);

    // ---- the eleven pop-ups, in SubMenuNames order ----
    struct PopupSpec {
        const char* name;
        const char* title;
        bool closable;
    };
    // The position in this table becomes the index in subMenusList, so an entry added in the
    // middle shifts every later one away from its SubMenuNames value. The settings panel is also
    // taken by index 0 below.
    const PopupSpec popups[] = {
        {"SETTING_MENU", "Settings", true},
        {"CAR_UNLOCK_POPUP", "Unlock vehicle", true},
        {"CAR_UPGRADE_POPUP", "Upgrade vehicle", true},
        {"OUT_OF_CASH", "Not enough money", true},
        {"ENV_UNLOCK_POPUP", "Unlock track set", true},
        {"LOADING", "Loading...", false},
        {"CONGRATS_POPUP", "Congratulations!", true},
        {"FREE_GOLD_POPUP", "Free gold", true},
        {"LEVEL_UP", "Rank up!", true},
        {"LEVEL_UNLOCK_POPUP", "Unlock level", true},
        {"NO_VIDEO_POPUP", "No video available", true},
    };
    std::vector<GameObject*> subMenus;
    for (const PopupSpec& p : popups) {
        // kit::popup() returns the inner panel, which takes the widgets, and hands out the root
        // through the last argument. The root is what is shown and hidden, so it is the one
        // stored.
        GameObject* root = nullptr;
        GameObject& panel = kit::popup(canvas, p.name, p.title, {640, 400}, &root);
        // A pop-up without this button, as LOADING is, gives the player no X to dismiss it with,
        // so code has to close it.
        if (p.closable)
            kit::button(
                panel, "CloseSubMenu", Layout::at({1, 0}, {56, 56}, {-34, 34}), "X",
                [m] { m->CloseSubMenu(); }, theme::danger, 30);
        root->setActive(false);
        subMenus.push_back(root);
    }
    // Runs before the navigator's menu and pop-up lists are filled, so it cannot rely on them; the
    // headings and pop-ups themselves already exist by now.
    buildModeScreens(scene, nav);

    // The ghost of the best run, on or off; runs read the choice when they start.
    GameObject& settingsPanel = subMenus[0]->transform().find("Panel")->gameObject();
    auto& ghost = scene.createObject("showGhost", &settingsPanel).addComponent<ui::Toggle>();
    ghost.layout = Layout::at({0.5f, 0}, {480, 56}, {0, 160});
    ghost.caption = "Show the ghost of my best run";
    // The stored choice is shown before the listener is attached, so building the menu does not
    // write the setting back.
    ghost.setIsOn(GhostPlayer::ghostShown(), false);
    ghost.onValueChanged.push_back([](bool on) { GhostPlayer::setGhostShown(on); });

    // Leaves MAIN_MENU as the one active full-screen menu when the scene is built.
    for (const char* name : {"VEHICLE_MENU", "MODE_SELCT_MENU", "ENVIORNMENT_SELECTION"})
        scene.findByName(name, true)->setActive(false);

    // The three labels were made without keeping references; renaming one in the bar above means
    // renaming it here too.
    nav.PlayerGoldText = scene.findByName("PlayerGoldText", true)->getComponent<ui::Label>();
    nav.PlayerCashText = scene.findByName("PlayerCashText", true)->getComponent<ui::Label>();
    nav.PlayerRankText = scene.findByName("PlayerRankText", true)->getComponent<ui::Label>();
    // The order is the menu's number in MenuNames: main menu 0, garage 1, mode 2, track set 3.
    nav.menusList = {&mainMenu, &garage, scene.findByName("MODE_SELCT_MENU", true),
                     scene.findByName("ENVIORNMENT_SELECTION", true)};
    nav.subMenusList = subMenus;
    nav.promoIcon = &promo.gameObject();
    nav.promoImage = &promoImage;
    nav.promoSpriteList = {{"gamepad", theme::gold}, {"car", theme::cash}, {"star", theme::gold}};
    nav.backButton = &back.gameObject();
}

}  // namespace scenes

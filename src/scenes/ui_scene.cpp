// "UIScene": the menu scene with the progress-record owner, the ad facade and the AdMob adapter,
// the navigator, its four full-screen menus and its eleven pop-ups.
#include "scenes/garage_screens.h"
#include "scenes/menu_screens.h"
#include "scenes/popup_screens.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

#include "ads/AdmobAds.h"
#include "ads/AdsManager.h"
#include "menus/MainMenuManager.h"
#include "menus/ScaleSample.h"
#include "platform/audio/audio.h"
#include "platform/core/settings.h"
#include "promo/PromoData.h"
#include "promo/PromoDataController.h"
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
    GameObject& o = scene.createObject("DefaultPlayerData");
    auto& d = o.addComponent<PlayerData>();
    d.PlayerGold = 100;
    d.PlayerCash = 100;
    d.TotalLevels = level::numberedLevelCount();
    //            ID  unlock upgrade lvl  speed  acc   ctrl  n2o  locked full
    d.CarsList = {{1, 0, 300, 0, 80, 14, 36, 20, false, false},
                  {2, 500, 450, 0, 95, 18, 42, 28, true, false},
                  {3, 1500, 600, 0, 106, 22, 48, 36, true, false},
                  {4, 3000, 800, 0, 120, 26, 55, 46, true, false},
                  {5, 6000, 1000, 0, 135, 30, 60, 58, true, false}};
    d.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
    controller.defaultPlayerDataObject = &o;
}

/// The maker's other games that the promotion buttons offer, and their pictures (entry Id - 1).
void addPromoData(Scene& scene, PromoDataController& controller) {
    GameObject& o = scene.createObject("PromoData");
    auto& d = o.addComponent<PromoData>();
    d.PromoListList = {{1, "https://www.example.com/varnok/games/sky-rally", false},
                       {2, "https://www.example.com/varnok/games/cliff-bikes", false},
                       {3, "https://www.example.com/varnok/games/harbour-drift", false}};
    controller.defaultPlayerDataObject = &o;
}

GameObject& fullMenu(GameObject& canvas, const std::string& name, const std::string& title,
                     Color tint) {
    GameObject& menu = kit::image(canvas, name, Layout::fill(), tint).gameObject();
    kit::label(menu, "Title", Layout::at({0.5f, 0}, {900, 80}, {0, 130}), title, 52, theme::text);
    return menu;
}

}  // namespace

void addRunServices(Scene& scene) {
    // The progress-record owner first: its default data is wired before anything is created.
    GameObject& dataOwner = scene.createObject("PlayerDataController");
    auto& controller = dataOwner.addComponent<PlayerDataController>();
    addDefaultData(scene, controller);
    // The promotion-list owner beside it, with its own file.
    GameObject& promoOwner = scene.createObject("PromoDataController");
    addPromoData(scene, promoOwner.addComponent<PromoDataController>());

    // The ad facade and the AdMob adapter, made with the first scene and kept across loads.
    scene.createObject("AdsManager").addComponent<AdsManager>();
    auto& admob = scene.createObject("AdmobAds").addComponent<AdmobAds>();
    admob.androidBanner = Settings::getString("admob_banner_id");
    admob.androidInterstitial = Settings::getString("admob_interstitial_id");
    admob.androidVideoAd = Settings::getString("admob_rewarded_id");
}

void ensureRunServices(Scene& scene) {
    if (!PlayerDataController::Instance || !PromoDataController::Instance || !AdsManager::instance)
        addRunServices(scene);
}

void buildUiScene(Scene& scene) {
    addRunServices(scene);

    GameObject& navObj = scene.createObject("MainMenuManager");
    auto& nav = navObj.addComponent<MainMenuManager>();
    MainMenuManager* m = &nav;

    ui::Image& backdrop =
        kit::image(scene.createObject("Canvas"), "Background", Layout::fill(), theme::backdrop);
    GameObject& canvas = backdrop.gameObject();

    // ---- the four full-screen menus, in MenuNames order ----
    GameObject& mainMenu = fullMenu(canvas, "MAIN_MENU", "", Color::clear());
    kit::label(mainMenu, "GameTitle", Layout::at({0.5f, 0.28f}, {1000, 130}), "VARNOK", 120,
               theme::primary)
        .bold = true;
    kit::label(mainMenu, "Tagline", Layout::at({0.5f, 0.28f}, {1000, 50}, {0, 85}),
               "stunt driving in the sky", 32, theme::muted);
    kit::button(
        mainMenu, "StartMenuDrive", Layout::at({0.5f, 0.56f}, {360, 96}), "PLAY",
        [m] { m->StartMenuDrive(); }, theme::primary, 48);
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
    // The promotion: a button showing the offered game's picture, hidden when none is left.
    ui::Button& promo = kit::button(
        mainMenu, "PromoteGame", Layout::at({1, 0.56f}, {150, 150}, {-120, 0}), "",
        [m] { m->PromoteGame(); }, theme::panel);
    kit::label(promo.gameObject(), "Caption", Layout::at({0.5f, 1}, {200, 30}, {0, 22}),
               "Our games", 22, theme::muted);

    GameObject& garage = fullMenu(canvas, "VEHICLE_MENU", "Garage", Color::clear());

    fullMenu(canvas, "MODE_SELCT_MENU", "Choose a mode", Color::clear());
    fullMenu(canvas, "ENVIORNMENT_SELECTION", "Choose a track set", Color::clear());

    // ---- the bar over every menu: balances, rank, settings and free gold ----
    GameObject& bar =
        kit::image(canvas, "TopBar", Layout::span({0, 0}, {1, 0}), theme::panel).gameObject();
    bar.getComponent<ui::Image>()->layout.offsetMax = {0, 76};
    // The middle of the bar stays free for the advert banner.
    kit::picture(bar, "GoldIcon", Layout::at({0, 0.5f}, {34, 34}, {30, 0}), "coin", theme::gold);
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
    ui::Button& back = kit::button(
        canvas, "backButton", Layout::at({0, 0}, {130, 56}, {85, 112}), "< Back",
        [m] { m->handleBackMenu(); }, theme::quiet, 26);

    // ---- the eleven pop-ups, in SubMenuNames order ----
    struct PopupSpec {
        const char* name;
        const char* title;
        bool closable;
        bool popsIn = true;  ///< scales in when shown (not the loading screen, gone too soon)
    };
    const PopupSpec popups[] = {
        {"SETTING_MENU", "Settings", true},
        {"CAR_UNLOCK_POPUP", "Unlock vehicle", true},
        {"CAR_UPGRADE_POPUP", "Upgrade vehicle", true},
        {"OUT_OF_CASH", "Not enough money", true},
        {"ENV_UNLOCK_POPUP", "Unlock track set", true},
        {"LOADING", "Loading...", false, false},
        {"CONGRATS_POPUP", "Congratulations!", true},
        {"FREE_GOLD_POPUP", "Free gold", true},
        {"LEVEL_UP", "Rank up!", true},
        {"LEVEL_UNLOCK_POPUP", "Unlock level", true},
        {"NO_VIDEO_POPUP", "No video available", true},
    };
    std::vector<GameObject*> subMenus;
    for (const PopupSpec& p : popups) {
        GameObject* root = nullptr;
        GameObject& panel = kit::popup(canvas, p.name, p.title, {640, 400}, &root);
        if (p.closable)
            kit::button(
                panel, "CloseSubMenu", Layout::at({1, 0}, {56, 56}, {-34, 34}), "X",
                [m] { m->CloseSubMenu(); }, theme::danger, 30);
        if (p.popsIn) panel.addComponent<ScaleSample>();
        root->setActive(false);
        subMenus.push_back(root);
    }
    buildModeScreens(scene, nav);
    buildGarageScreens(scene, nav, backdrop);
    nav.backButton = &back.gameObject();
    buildPopupScreens(scene, canvas, nav);

    // The menus' music, in the music group of the volume settings.
    auto& music = scene.createObject("MenuMusic").addComponent<AudioSource>();
    music.clip = Audio::clip("music");
    music.loop = true;
    music.group = AudioGroup::Music;
    music.volume = 0.6f;
    music.playOnAwake = true;

    for (const char* name : {"VEHICLE_MENU", "MODE_SELCT_MENU", "ENVIORNMENT_SELECTION"})
        scene.findByName(name, true)->setActive(false);

    nav.PlayerGoldText = scene.findByName("PlayerGoldText", true)->getComponent<ui::Label>();
    nav.PlayerCashText = scene.findByName("PlayerCashText", true)->getComponent<ui::Label>();
    nav.PlayerRankText = scene.findByName("PlayerRankText", true)->getComponent<ui::Label>();
    nav.menusList = {&mainMenu, &garage, scene.findByName("MODE_SELCT_MENU", true),
                     scene.findByName("ENVIORNMENT_SELECTION", true)};
    nav.subMenusList = subMenus;
    nav.promoIcon = &promo.gameObject();
    nav.promoImage = &promo;
    nav.promoSpriteList = promoPictures();
}

}  // namespace scenes

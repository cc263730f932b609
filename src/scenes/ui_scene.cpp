// "UIScene": the menu scene with the progress-record owner, the ad facade and the AdMob adapter,
// the navigator, its four full-screen menus and its eleven pop-ups, and the main menu's 3D
// backdrop.
#include <algorithm>

#include "scenes/garage_screens.h"
#include "scenes/menu_screens.h"
#include "scenes/player_vehicles.h"
#include "scenes/popup_screens.h"
#include "scenes/scenes.h"
#include "scenes/track_dressing.h"
#include "scenes/ui_kit.h"

#include "ads/AdmobAds.h"
#include "ads/AdsManager.h"
#include "effects/WeatherEffcetManager.h"
#include "effects/looks.h"
#include "garage/ShowroomVehicle.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuBackdrop.h"
#include "menus/ScaleSample.h"
#include "platform/audio/audio.h"
#include "platform/core/settings.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"
#include "platform/vehicles/vehicle_templates.h"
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

/// The maker's other games that the promotion buttons offer, and their pictures (entry Id - 1).
void addPromoData(Scene& scene, PromoDataController& controller) {
    GameObject& o = scene.createObject("PromoData");
    auto& d = o.addComponent<PromoData>();
    d.PromoListList = {{1, "https://www.example.com/varnok/games/sky-rally", false},
                       {2, "https://www.example.com/varnok/games/cliff-bikes", false},
                       {3, "https://www.example.com/varnok/games/harbour-drift", false}};
    controller.defaultPlayerDataObject = &o;
}

/// A see-through dark panel with round corners, to keep text readable over the 3D backdrop, in
/// the shape of the HUD's panels. One layer: each blends over its whole area, which the software
/// renderer pays for in every frame the menu is drawn.
void softPanel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset,
               float edge = 14) {
    ui::Image& panel = kit::image(parent, name, Layout::at(anchor, size, offset),
                                  Color(0.03f, 0.06f, 0.1f, 0.42f), 2 * edge);
    panel.blocksInput = false;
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

// ---- the main menu's backdrop: a stretch of sky road with the selected vehicle parked on it ----

namespace geo = engine::geometry;

/// Where the parked vehicle stands: on the road 150 m up, as high as the levels' roads start,
/// well away from the garage's sets.
constexpr Vec3 kBackdropSpot{-600, 150, 0};

MeshRenderer& draw(GameObject& o, const Mesh& mesh, const Material& material) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

/// The road: a straight through the spot, sweeping away to the right beyond it and coming in
/// from the left behind it, drawn by surface as the levels' roads are, with concrete pillars
/// down to the land far below.
void buildBackdropRoad(GameObject& root) {
    Scene& scene = root.scene();
    const geo::TrackPiece pieces[] = {geo::bankedCurve(55, 60, geo::Turn::Right, 8),
                                      geo::straight(110),
                                      geo::bankedCurve(45, 90, geo::Turn::Right, 12),
                                      geo::straight(60),
                                      geo::ramp(40, 6, geo::RampShape::Smooth),
                                      geo::bankedCurve(60, 70, geo::Turn::Left, 8),
                                      geo::straight(80)};
    // The first curve ends heading +Z 70 m before the spot, so the spot sits on the straight.
    Mat4 at =
        Mat4::translation(kBackdropSpot - Vec3{0, 0, 70}) * pieces[0].endTransform().inverse();
    MeshData road;
    MeshData pillars;
    const MeshData column = geo::cylinder(1.2f, 150, 12, Color::white());
    float sincePillar = 60;
    for (const geo::TrackPiece& p : pieces) {
        road.append(p.mesh, at);
        for (size_t i = 1; i < p.path.size(); ++i) {
            sincePillar += (p.path[i].position - p.path[i - 1].position).length();
            if (sincePillar < 70) continue;
            sincePillar = 0;
            // Down to the land.
            pillars.append(column, Mat4::translation(at.transformPoint(p.path[i].position) -
                                                     Vec3(0, 75.6f, 0)));
        }
        at = at * p.endTransform();
    }
    const TrackMaterials materials = TrackMaterials::make();
    GameObject& track = drawRoad(scene, &root, "BackdropRoad", road, geo::TrackStyle{}, materials);
    GameObject& pillarObj = scene.createObject("BackdropPillars", &track);
    draw(pillarObj, Mesh::create(std::move(pillars), "backdrop pillars"), materials.concrete);

    // The land below: the levels' painted plain of fields, roads and water under the fog, and
    // a few blocks of a town.
    const Vec3 ground{kBackdropSpot.x, 0, kBackdropSpot.z};
    GameObject& plain = scene.createObject("BackdropLand", &root);
    plain.transform().setPosition(ground - Vec3{0, 1, 0});
    draw(plain, Mesh::create(geo::box({2400, 2, 2400}, Color::hex(0xd2e2bc)), "backdrop land"),
         Material::create({.texture = SurfaceTexture::Land, .textureScale = 360}, "land"));
    MeshData town;
    const Color tones[] = {Color::hex(0xd9d4c7), Color::hex(0xb8c0c8), Color::hex(0xe6dcc3),
                           Color::hex(0x9aa6b2)};
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 40; ++i) {
        const float x = (next() - 0.5f) * 900, z = (next() - 0.2f) * 900;
        const float w = 12 + next() * 22, h = 10 + next() * 60;
        town.append(geo::box({w, h, w * (0.6f + next() * 0.8f)}, tones[i % 4]),
                    Mat4::translation(ground + Vec3{x, h / 2, z}));
    }
    GameObject& townObj = scene.createObject("BackdropTown", &root);
    draw(townObj, Mesh::create(std::move(town), "backdrop town"), materials.concrete);
}

/// The main menu's 3D backdrop, shown only while MAIN_MENU is.
void buildMenuBackdrop(Scene& scene, GameObject& mainMenu, ui::Image& flatBackdrop) {
    GameObject& root = scene.createObject("MenuBackdrop3D");
    buildBackdropRoad(root);

    GameObject& camObj = scene.createObject("MenuBackdropCamera", &root);
    auto& camera = camObj.addComponent<Camera>();
    camera.fieldOfView = 45;
    camera.farClipPlane = 600;

    // The levels' own sky and sun. Dressing lights a whole scene and picks a weather by
    // chance: what it builds moves into the set before the build ends, so it comes alive (and
    // lights the scene) only when the set shows, and the weather is left off: always a clear
    // day, and no random number drawn. Photo mode's keys belong to the races, not the menu.
    const effects::WorldOptions world{.isRainMode = true};
    const std::vector<GameObject*> before = scene.roots();
    const bool photoMode = effects::photoMode();
    effects::setPhotoMode(false);
    effects::dressWorld(scene, &camera, world);
    effects::setPhotoMode(photoMode);
    for (GameObject* o : scene.roots()) {
        if (std::find(before.begin(), before.end(), o) != before.end()) continue;
        o->transform().setParent(&root.transform(), false);
        if (auto* weather = o->getComponent<WeatherEffcetManager>()) weather->setEnabled(false);
    }

    auto& show = mainMenu.addComponent<MenuBackdrop>();
    show.stage = &root;
    show.backdrop = &flatBackdrop;
    show.sun = world.sun;
    show.ambient = world.ambient;
    show.fog = {.enabled = true, .start = world.fogStart, .end = world.fogEnd};
    show.sky = SkyMaterial::create(world.clearSky, "menu sky");
    show.camera = &camObj.transform();
    show.focus = kBackdropSpot + Vec3{0, 0.6f, 0};
    // A front three-quarter view from a little above, the vehicle left of the buttons.
    show.radius = 16;
    show.height = 3.6f;
    show.startDegrees = 220;
    show.lookYaw = 21;
    show.lookPitch = -2.5f;

    // Every vehicle, parked as the garage shows it; the menu shows the selected one.
    const Vec3 carAt = kBackdropSpot + Vec3{0, 0.58f, 0};
    for (int id = 1; id <= kVehicleCount; ++id) {
        GameObject& car =
            instantiate(scene, carTemplate(playerCarOptions(id)), carAt, Quat::identity(), &root);
        car.setName("MenuBackdropCar" + std::to_string(id));
        car.setTag("Untagged");
        car.addComponent<ShowroomVehicle>().stand = ShowroomVehicle::Stand::Parked;
        car.setActive(false);
        show.vehicles.push_back(&car);
    }
    GameObject& floor = scene.createObject("MenuBackdropFloor", &root);
    floor.transform().setPosition(kBackdropSpot - Vec3{0, 0.5f, 0});
    floor.addComponent<BoxCollider>().size = {10, 1, 10};
    root.setActive(false);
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
    softPanel(mainMenu, "TitleShade", {0.5f, 0.28f}, {620, 170}, {0, 25});
    kit::label(mainMenu, "GameTitle", Layout::at({0.5f, 0.28f}, {1000, 130}), "VARNOK", 120,
               theme::primary)
        .bold = true;
    kit::label(mainMenu, "Tagline", Layout::at({0.5f, 0.28f}, {1000, 50}, {0, 85}),
               "stunt driving in the sky", 32, theme::text);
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
    softPanel(promo.gameObject(), "CaptionShade", {0.5f, 1}, {140, 24}, {0, 22}, 5);
    kit::label(promo.gameObject(), "Caption", Layout::at({0.5f, 1}, {200, 30}, {0, 22}),
               "Our games", 22, theme::text);
    buildMenuBackdrop(scene, mainMenu, backdrop);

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

/*
 * Fills screen objects that the scene already holds with cards, buttons and labels, and wires
 * presses to the menu components that act on them. buildModeScreens runs the builders in turn: the
 * mode cards, then the track sets with the level list, then the pop-ups. The second step returns
 * pointers to the two components it made, and the unlock buttons of the pop-ups call them. Click
 * handlers keep references or pointers to components, so a component has to live as long as the
 * buttons that call it.
 */
#include "scenes/menu_screens.h"

#include <string>

#include "menus/EnviornmentSelectionMenu.h"
#include "menus/LevelSelectionMenuManager.h"
#include "menus/Loading.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuManager.h"
#include "menus/ModeSelectionMenu.h"
#include "platform/core/assert.h"
#include "promo/PromoClickController.h"
#include "race/level_data.h"
#include "scenes/popup_screens.h"
#include "scenes/ui_kit.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

/// The card drawn over a locked track set or level.
constexpr Color kLockedCard = Color::hex(0x22304a);

// Holds bare pointers and owns no text, so a string made at run time has to outlive the row that
// points at it.
struct ModeCard {
    const char* name;
    const char* title;
    const char* blurb;
    const char* icon;
    Color color;
};

// Row i describes the set with id i + 1.
struct TrackSet {
    const char* title;
    const char* blurb;
};

/// A big button with an icon, a title and a line of text under it.
ui::Button& card(GameObject& parent, const std::string& name, Layout layout, const char* icon,
                 const std::string& title, const std::string& blurb, Color color,
                 std::function<void()> onClick) {
    // The caption is left empty because the title and blurb are separate labels below the icon.
    // Their offsets are centres measured down from the card's top edge: the 96 unit icon at 78
    // covers 30 to 126, and the 54 unit title at 162 starts at 135.
    ui::Button& b = kit::button(parent, name, layout, "", std::move(onClick), color);
    GameObject& o = b.gameObject();
    kit::picture(o, "Icon", Layout::at({0.5f, 0}, {96, 96}, {0, 78}), icon, theme::text);
    kit::label(o, "Title", Layout::at({0.5f, 0}, {300, 54}, {0, 162}), title, 40).bold = true;
    kit::label(o, "Blurb", Layout::at({0.5f, 0}, {290, 60}, {0, 214}), blurb, 22, theme::text);
    return b;
}

void buildModeMenu(GameObject& menu) {
    auto& modes = menu.addComponent<ModeSelectionMenu>();
    // Named so that it lives to the end of the function: the second card stores its c_str(), which
    // would dangle if it came from a temporary.
    const std::string levelsBlurb =
        std::to_string(level::numberedLevelCount()) + " missions, 3 stars each";
    const ModeCard cards[] = {
        {"SelectMode1", "Free drive", "Roam the sky roads", "car", theme::secondary},
        {"SelectMode2", "Levels", levelsBlurb.c_str(), "flag", theme::primary},
        {"SelectMode3", "Jump in", "Straight onto the track", "play", theme::quiet},
    };
    for (int i = 0; i < 3; ++i) {
        const ModeCard& c = cards[i];
        // Captured by value, as i changes on each pass. The cards are 340 wide at x -370, 0 and
        // 370, which leaves 30 units between them.
        const int id = i + 1;
        card(menu, c.name, Layout::at({0.5f, 0}, {340, 280}, {(i - 1) * 370.0f, 352}), c.icon,
             c.title, c.blurb, c.color, [&modes, id] { modes.SelectMode(id); });
    }

    // The stand-alone scene chooser's two buttons. Its own back key (which quits) stays off:
    // here the navigator's back key walks back through the menus.
    GameObject& tracks =
        kit::group(menu, "TrackDays", Layout::at({0.5f, 0}, {1100, 110}, {0, 590}));
    auto& chooser = tracks.addComponent<MenuManager>();
    chooser.setEnabled(false);
    kit::label(tracks, "Caption", Layout::at({0.5f, 0}, {600, 36}, {0, 14}), "Or race a circuit",
               26, theme::muted);
    ui::Button& car = kit::button(
        tracks, "playCarScene", Layout::at({0.5f, 0}, {300, 68}, {-170, 72}), "Car circuit",
        [&chooser] { chooser.playCarScene(); }, theme::secondary, 28);
    car.picture = {"car", theme::text};
    ui::Button& bike = kit::button(
        tracks, "playBikeScene", Layout::at({0.5f, 0}, {300, 68}, {170, 72}), "Bike track",
        [&chooser] { chooser.playBikeScene(); }, theme::secondary, 28);
    bike.picture = {"flag", theme::text};

    // The promotion of the maker's other games, on the right of the track buttons.
    GameObject& promoSpot =
        kit::group(menu, "PromoClickController", Layout::at({1, 0}, {130, 130}, {-110, 590}));
    auto& promo = promoSpot.addComponent<PromoClickController>();
    promo.promoSpriteList = promoPictures();
    promo.promoImage = &kit::button(
        promoSpot, "PromoteGame", Layout::fill(), "", [&promo] { promo.PromoteGame(); },
        theme::panel);
    // Anchored to the button's bottom edge and pushed 20 units down, so the caption hangs below
    // the button: 28 high, it covers 6 to 34 under the edge.
    kit::label(promo.promoImage->gameObject(), "Caption", Layout::at({0.5f, 1}, {200, 28}, {0, 20}),
               "More games", 20, theme::muted);
}

/// The three track sets, each a button with its lock overlay and price.
void buildEnvironments(GameObject& menu, EnviornmentSelectionMenu& envs) {
    const TrackSet sets[] = {
        {"Sky Harbour", "Track set 1"},
        {"Canyon Rise", "Track set 2"},
        {"Storm Peaks", "Track set 3"},
    };
    for (int i = 0; i < 3; ++i) {
        // One id serves the object name, the click and the lock controller, so the three agree: i
        // = 0 is Environment1 at x -380.
        const int id = i + 1;
        ui::Button& b = kit::button(
            menu, "Environment" + std::to_string(id),
            Layout::at({0.5f, 0}, {350, 104}, {(i - 1) * 380.0f, 232}), "",
            [&envs, id] { envs.SelectEnviornMent(id); }, theme::secondary);
        GameObject& o = b.gameObject();
        kit::label(o, "Title", Layout::at({0.5f, 0}, {330, 44}, {0, 36}), sets[i].title, 34).bold =
            true;
        kit::label(o, "Blurb", Layout::at({0.5f, 0}, {330, 30}, {0, 76}),
                   std::string(sets[i].blurb) + " - drive the current level", 20, theme::text);

        auto& lock = o.addComponent<EnvironmentLockController>();
        lock.EnvironmentId = id;
        // The overlay hides the card beneath it and says what the set costs.
        ui::Image& overlay = kit::image(o, "lockOverLay", Layout::fill(), kLockedCard, 14);
        overlay.blocksInput = false;  // a locked set is still chosen, to offer its unlock
        GameObject& shade = overlay.gameObject();
        // The overlay covers the first title, so a locked set needs its own copy, in the muted
        // colour.
        kit::label(shade, "Title", Layout::at({0.5f, 0}, {330, 44}, {0, 34}), sets[i].title, 32,
                   theme::muted)
            .bold = true;
        kit::picture(shade, "Lock", Layout::at({0.5f, 0}, {32, 32}, {-70, 76}), "lock",
                     theme::muted);
        kit::picture(shade, "Coin", Layout::at({0.5f, 0}, {28, 28}, {-30, 76}), "coin",
                     theme::gold);
        // The controller reaches the price through this pointer. The label is a child of the
        // overlay, so hiding the overlay hides the price, coin and padlock with it.
        lock.priceText = &kit::label(shade, "priceText", Layout::at({0.5f, 0}, {140, 40}, {60, 76}),
                                     "0", 30, theme::gold, ui::Align::Left);
        lock.lockOverLay = &shade;
    }
}

/// One level button: two looks (current and other) under a clickable frame, the number, the
/// stars and the two lock pictures on top.
LevelUIController& levelButton(GameObject& list, LevelSelectionMenuManager& levels, int n,
                               Layout layout) {
    // Made without a handler, because the click needs the LevelUIController, which can only be
    // added once the frame's object exists; the listener follows below.
    ui::Button& frame =
        kit::button(list, "Level" + std::to_string(n), layout, "", nullptr, Color::clear());
    GameObject& o = frame.gameObject();
    auto& level = o.addComponent<LevelUIController>();
    level.levelID = n;
    // One handler serves the frame and both looks, so a press reports the same level whichever of
    // the three receives it. It refers to the components themselves, so it stays usable after this
    // function returns.
    auto click = [&levels, &level] { levels.onLevelClick(&level); };
    frame.addListener(click);
    level.levelButton = &kit::button(o, "levelButton", Layout::fill(), "", click, theme::secondary);
    level.levelButtonCurrent =
        &kit::button(o, "levelButtonCurrent", Layout::fill(), "", click, theme::primary);
    level.levelNoText = &kit::label(o, "levelNoText", Layout::at({0.5f, 0}, {120, 50}, {0, 30}),
                                    std::to_string(n), 40);
    level.levelNoText->bold = true;
    // Pushed from left to right, at x -32, 0 and 32 from the middle, so the order in the list is
    // the order on screen. Each star starts out empty.
    for (int i = 0; i < 3; ++i)
        level.starsList.push_back(&kit::picture(
            o, "Star" + std::to_string(i + 1),
            Layout::at({0.5f, 1}, {26, 26}, {(i - 1) * 32.0f, -32}), "star_empty", theme::gold));
    // The order counts: the filled picture comes first and the empty one second.
    level.starsSpriteList = {{"star", theme::gold}, {"star_empty", theme::text}};
    level.bestTimeText = &kit::label(o, "bestTimeText", Layout::at({0.5f, 1}, {180, 20}, {0, -11}),
                                     "", 16, theme::text);
    // Has no text yet, so it stays hidden until something switches it on.
    level.bestTimeText->gameObject().setActive(false);

    // Locked: a dark card of its own over the button, with the number and a padlock, or, for
    // the next level while a video can be had, the offer to unlock it.
    ui::Image& lock = kit::image(o, "lockImage", Layout::fill(), kLockedCard, 14);
    // Lets a press through to the buttons beneath, so a locked level still reaches onLevelClick.
    lock.blocksInput = false;
    kit::label(lock.gameObject(), "Number", Layout::at({0.5f, 0}, {120, 50}, {0, 34}),
               std::to_string(n), 36, theme::muted)
        .bold = true;
    kit::picture(lock.gameObject(), "Lock", Layout::at({0.5f, 1}, {28, 28}, {0, -24}), "lock",
                 theme::muted);
    level.lockImage = &lock.gameObject();

    // The same size as the lock card: each covers the whole button and therefore has to repeat the
    // number.
    ui::Image& offer = kit::image(o, "freeLockedImage", Layout::fill(), kLockedCard, 14);
    offer.blocksInput = false;
    kit::label(offer.gameObject(), "Number", Layout::at({0.5f, 0}, {120, 50}, {0, 34}),
               std::to_string(n), 36, theme::gold)
        .bold = true;
    kit::picture(offer.gameObject(), "Play", Layout::at({0.5f, 1}, {22, 22}, {-72, -24}), "play",
                 theme::gold);
    kit::label(offer.gameObject(), "Free", Layout::at({0.5f, 1}, {150, 30}, {10, -24}),
               "Watch to unlock", 19, theme::gold);
    level.freeLockedImage = &offer.gameObject();
    return level;
}

// Carries the two components of the environment screen to the pop-ups built after it. The pointers
// own nothing; the components belong to the menu's objects.
struct ChoiceScreens {
    EnviornmentSelectionMenu* environments = nullptr;
    LevelSelectionMenuManager* levels = nullptr;
};

ChoiceScreens buildEnvironmentMenu(GameObject& menu, MainMenuManager& nav) {
    auto& envs = menu.addComponent<EnviornmentSelectionMenu>();
    envs.menuManger = &nav;
    buildEnvironments(menu, envs);

    kit::label(menu, "LevelsCaption", Layout::at({0.5f, 0}, {900, 40}, {0, 318}), "Or pick a level",
               28, theme::muted);
    GameObject& list = kit::group(menu, "LevelList", Layout::fill());
    auto& levels = list.addComponent<LevelSelectionMenuManager>();
    levels.menuManger = &nav;
    // One button per level file; the default data's TotalLevels is the same number.
    const int levelCount = level::numberedLevelCount();
    // Buttons are appended in level order, and a count of 0 leaves the list without buttons.
    for (int n = 1; n <= levelCount; ++n) {
        // Five to a row, with n - 1 because levels count from 1 and the grid from 0: level 7 gives
        // column 1 and row 1, so x = -222 and y = 508.
        const int col = (n - 1) % 5, row = (n - 1) / 5;
        levels.levelsList.push_back(&levelButton(
            list, levels, n,
            Layout::at({0.5f, 0}, {200, 96}, {(col - 2) * 222.0f, 400 + row * 108.0f})));
    }
    return {&envs, &levels};
}

void buildPopups(Scene& scene, MainMenuManager& nav, ChoiceScreens screens) {
    // The handlers below copy these pointers. Capturing the parameter screens by reference instead
    // would leave them with a dead local once this function returns.
    MainMenuManager* m = &nav;
    LevelSelectionMenuManager* levels = screens.levels;
    EnviornmentSelectionMenu* envs = screens.environments;

    GameObject& levelRoot = kit::screen(scene, "LEVEL_UNLOCK_POPUP");
    GameObject& levelPanel = kit::panelOf(levelRoot);
    kit::picture(levelPanel, "Icon", Layout::at({0.5f, 0}, {72, 72}, {0, 140}), "play",
                 theme::gold);
    kit::label(levelPanel, "Offer", Layout::at({0.5f, 0}, {580, 40}, {0, 220}),
               "Watch a short video", 28);
    kit::label(levelPanel, "Offer2", Layout::at({0.5f, 0}, {580, 40}, {0, 256}),
               "and the next level opens at once.", 28);
    ui::Button& watch = kit::button(
        levelPanel, "UnlockLevelButtonClik", Layout::at({0.5f, 1}, {300, 76}, {0, -64}),
        "Watch video", [levels] { levels->UnlockLevelButtonClik(); }, theme::primary, 32);
    // A second listener on the same button: the unlock is registered first, then the closing of
    // the pop-up.
    watch.addListener([m] { m->CloseSubMenu(); });

    GameObject& envRoot = kit::screen(scene, "ENV_UNLOCK_POPUP");
    GameObject& envPanel = kit::panelOf(envRoot);
    // The component sits on the pop-up's root and is given the price label inside the panel; "0"
    // is just the text until a price is put in.
    auto& price = envRoot.addComponent<EnvironmentPopupManager>();
    kit::label(envPanel, "Offer", Layout::at({0.5f, 0}, {560, 44}, {0, 132}),
               "Open this track set for good for", 28);
    kit::picture(envPanel, "Coin", Layout::at({0.5f, 0}, {48, 48}, {-70, 210}), "coin",
                 theme::gold);
    price.requiredCoins =
        &kit::label(envPanel, "requiredCoins", Layout::at({0.5f, 0}, {200, 64}, {60, 210}), "0", 52,
                    theme::gold, ui::Align::Left);
    price.requiredCoins->bold = true;
    kit::button(
        envPanel, "UnlockEnviornment", Layout::at({0.5f, 1}, {300, 76}, {0, -64}), "Unlock",
        [envs] { envs->UnlockEnviornment(); }, theme::primary, 32);

    // The figures of the shortfall are the pop-up's own; this says what to do about it.
    kit::label(kit::panelOf(kit::screen(scene, "OUT_OF_CASH")), "Hint",
               Layout::at({0.5f, 1}, {560, 40}, {0, -60}), "Win races to earn more.", 26,
               theme::muted);

    GameObject& loadingRoot = kit::screen(scene, "LOADING");
    GameObject& loadingPanel = kit::panelOf(loadingRoot);
    kit::picture(loadingPanel, "Icon", Layout::at({0.5f, 0.5f}, {90, 90}, {0, -10}), "car",
                 theme::primary);
    // The bar follows the load in the background.
    kit::image(loadingPanel, "BarBack", Layout::at({0.5f, 1}, {480, 26}, {0, -112}),
               Color(0, 0, 0, 0.45f), 13)
        .blocksInput = false;
    // 472 by 18 on a back of 480 by 26 with the same centre, which leaves a rim of 4 units all
    // round.
    ui::Image& bar = kit::image(loadingPanel, "fillBar",
                                Layout::at({0.5f, 1}, {472, 18}, {0, -112}), theme::primary, 9);
    // Makes fillAmount act along the bar's width; at 0 the bar starts empty, and Loading receives
    // the pointer to it below.
    bar.fill = ui::FillMethod::Horizontal;
    bar.fillAmount = 0;
    bar.blocksInput = false;
    loadingRoot.addComponent<Loading>().fillBar = &bar;
    kit::label(loadingPanel, "Hint", Layout::at({0.5f, 1}, {560, 44}, {0, -60}),
               "Getting the track ready", 28, theme::muted);
}

}  // namespace

void buildModeScreens(Scene& scene, MainMenuManager& nav) {
    buildModeMenu(kit::screen(scene, "MODE_SELCT_MENU"));
    // Has to come before the pop-ups, whose buttons capture the two components made here.
    ChoiceScreens screens = buildEnvironmentMenu(kit::screen(scene, "ENVIORNMENT_SELECTION"), nav);
    buildPopups(scene, nav, screens);
}

}  // namespace scenes

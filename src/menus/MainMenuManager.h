// The navigator of the menu scene: one full-screen menu at a time, a stack of the menus visited
// for the back key, at most one pop-up over the current menu, and the main menu's own buttons.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"
#include "promo/PromoDataSerializeableScript.h"
#include "state/MConstants.h"

/// Full-screen menus; the value indexes menusList.
enum class MenuNames : int32_t {
    MAIN_MENU = 0,
    VEHICLE_MENU = 1,
    MODE_SELCT_MENU = 2,
    ENVIORNMENT_SELECTION = 3,
};

/// Pop-ups; the value indexes subMenusList.
enum class SubMenuNames : int32_t {
    SETTING_MENU = 0,
    CAR_UNLOCK_POPUP = 1,
    CAR_UPGRADE_POPUP = 2,
    OUT_OF_CASH = 3,
    ENV_UNLOCK_POPUP = 4,
    LOADING = 5,
    CONGRATS_POPUP = 6,
    FREE_GOLD_POPUP = 7,
    LEVEL_UP = 8,
    LEVEL_UNLOCK_POPUP = 9,
    NO_VIDEO_POPUP = 10,
};

class MainMenuManager : public engine::Component {
  public:
    static inline MainMenuManager* Instance = nullptr;
    /// Open the rank-up pop-up on the next show.
    static inline bool isRankUp = false;
    /// Open the garage on the next show (set before the menu scene is loaded from a race). The
    /// flag lives in the shared run state, which the race writes without knowing the menus.
    static inline bool& isGoToGrage = MConstants::isGoToGrage;

    engine::ui::Label* PlayerGoldText = nullptr;
    engine::ui::Label* PlayerCashText = nullptr;
    engine::ui::Label* PlayerRankText = nullptr;
    MenuNames currentMenuName = MenuNames::MAIN_MENU;
    MenuNames previousMenuName = MenuNames::MAIN_MENU;
    SubMenuNames currentSubMenu = SubMenuNames::SETTING_MENU;
    std::vector<engine::GameObject*> menusList;
    std::vector<engine::GameObject*> subMenusList;
    std::vector<MenuNames> menusStack;
    engine::GameObject* promoIcon = nullptr;
    std::vector<engine::ui::Picture> promoSpriteList;
    /// The promotion button, which shows the offered game's picture; hidden when none is left.
    engine::ui::Button* promoImage = nullptr;
    bool isSubMenuVisible = false;
    engine::GameObject* backButton = nullptr;
    /// The rate-us dialog the rate button opens; without one the button opens the store page.
    engine::GameObject* rateUsMenu = nullptr;

    void showMenu(MenuNames menuName);
    void showSubMenu(SubMenuNames menuName);
    void CloseSubMenu();
    void handleBackMenu();
    void RefreshData();

    // Button handlers.
    void StartMenuDrive();
    void openGameModesMenu();
    void openCarUnlockPopup();
    void openCarUpGradePopup();
    void BackToStartMenu();
    void openSettings();
    void AdGold();
    /// Opens the rate-us dialog (the store page when the scene has none).
    void RateUs();
    void MoreGames();
    void FB();
    void ShowLeaderBoard();
    void ToggleSound(bool isOn);
    /// The control scheme (0 keyboard, 1 on-screen buttons, 2 gamepad), applied and kept.
    void ChangeController(int index);
    void OpenExchange();
    /// Opens the offered game's page, marks it opened, saves the list and draws the next one.
    void PromoteGame();

  protected:
    void onCreate() override;
    void onShow() override;
    void onUpdate() override;
    void onDestroy() override;

  private:
    /// The promotion now offered; none when nothing is left to offer.
    std::optional<PromoDataSerializeableScript> promo;
    /// Draws the promotion to offer and shows it (each time the menu is shown, and after a
    /// press).
    void refreshPromoData();
    /// A dialog or a key capture of a pop-up holds the back key.
    bool backKeyTaken();
    void setMenuVisible(MenuNames menu, bool visible);
    void setSubMenuVisible(SubMenuNames menu, bool visible);
};

/// Every program reset puts these back to their start-up values.
inline const bool kMainMenuManagerReset = engine::ProgramReset::add(
    "MainMenuManager",
    {ENGINE_INITIAL(MainMenuManager, Instance), ENGINE_INITIAL(MainMenuManager, isRankUp)});

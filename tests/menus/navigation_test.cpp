/*
 * Drives the menu scene by clicks, Escape and direct calls, then checks which menus are visible
 * and what the navigation stack holds. Opening a full-screen menu pushes it on menusStack; going
 * back pops it, or quits when a single entry is left. Pop-ups live outside that stack, so Escape
 * closes an open pop-up first and leaves the stack alone. The static flags isCarBuy and
 * isGoToGrage carry state between menus and across a scene load, so tests set them before the step
 * that depends on them.
 */
#include <gmock/gmock.h>

#include "menus/OutOfCashMenu.h"
#include "race/GhostPlayer.h"
#include "support/menu_fixture.h"

using namespace engine;
using testing::ElementsAre;
using M = MenuNames;
using P = SubMenuNames;

namespace {

class NavigationTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        openMenuScene();
    }
    /// Exactly one full-screen menu is shown: this one.
    void expectOnly(const char* menu) {
        // Checks the four menus in both directions: a second menu left visible fails just as the
        // expected one staying hidden does.
        for (const char* m :
             {"MAIN_MENU", "VEHICLE_MENU", "MODE_SELCT_MENU", "ENVIORNMENT_SELECTION"})
            EXPECT_EQ(shown(m), std::string(m) == menu) << m;
    }
};

TEST_F(NavigationTest, StartsOnTheMainMenuWithTheBalancesAndNoBackButton) {
    expectOnly("MAIN_MENU");
    EXPECT_THAT(nav().menusStack, ElementsAre(M::MAIN_MENU));
    EXPECT_FALSE(shown("backButton"));
    EXPECT_EQ(nav().PlayerGoldText->text, "100");
    EXPECT_EQ(nav().PlayerCashText->text, "100");
    EXPECT_EQ(nav().PlayerRankText->text, "1");
    EXPECT_EQ(testing_support::CountingMediation::bannersHidden, 1);
    // The stack holds one entry, so there is nothing to go back to and Escape quits.
    press(Key::Escape);
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(NavigationTest, BackWalksTheStackThenQuits) {
    click("StartMenuDrive");
    EXPECT_EQ(testing_support::CountingMediation::interstitials, 1);
    expectOnly("VEHICLE_MENU");
    EXPECT_TRUE(shown("backButton"));
    click("openGameModesMenu");
    expectOnly("MODE_SELCT_MENU");
    EXPECT_THAT(nav().menusStack, ElementsAre(M::MAIN_MENU, M::VEHICLE_MENU, M::MODE_SELCT_MENU));

    click("openSettings");  // a pop-up over the mode menu
    EXPECT_TRUE(shown("SETTING_MENU"));
    press(Key::Escape);  // closes the pop-up only
    EXPECT_FALSE(shown("SETTING_MENU"));
    expectOnly("MODE_SELCT_MENU");
    // Still three entries: the pop-up was never pushed, so closing it pops nothing.
    EXPECT_EQ(nav().menusStack.size(), 3u);

    press(Key::Escape);
    expectOnly("VEHICLE_MENU");
    EXPECT_EQ(nav().previousMenuName, M::VEHICLE_MENU);
    click("backButton");  // the on-screen back button does the same
    expectOnly("MAIN_MENU");
    EXPECT_FALSE(shown("backButton"));
    // Reaching the main menu by going back does not quit; that takes one more press with a single
    // entry left.
    EXPECT_FALSE(Application::isQuitting());
    press(Key::Escape);
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(NavigationTest, TheSettingsSwitchTheGhostOfTheBestRunOffAndOnForGood) {
    click("openSettings");
    click("ShowRace");
    auto* toggle =
        ScriptRunner::findObject("SETTING_MENU/Panel/showGhost")->getComponent<ui::Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn()) << "on until the player says otherwise";
    ASSERT_TRUE(toggle->click());
    EXPECT_FALSE(GhostPlayer::ghostShown());
    // The scenes are registered again after the restart and before the menu scene is opened. The
    // old toggle pointer belongs to the earlier scene, so the object is looked up anew below.
    restartProgram();  // a new launch reads the choice back
    scenes::registerAll();
    openMenuScene();
    click("openSettings");
    click("ShowRace");
    toggle = ScriptRunner::findObject("SETTING_MENU/Panel/showGhost")->getComponent<ui::Toggle>();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(GhostPlayer::ghostShown());
    ASSERT_TRUE(toggle->click());
    EXPECT_TRUE(GhostPlayer::ghostShown());
}

TEST_F(NavigationTest, AMenuCanBeOnTheStackTwice) {
    click("StartMenuDrive");
    click("BackToStartMenu");
    // BackToStartMenu pushes the main menu instead of unwinding to the first entry. Three entries
    // therefore take two back presses to reach the bottom, and the third press quits.
    EXPECT_THAT(nav().menusStack, ElementsAre(M::MAIN_MENU, M::VEHICLE_MENU, M::MAIN_MENU));
    expectOnly("MAIN_MENU");
    press(Key::Escape);
    expectOnly("VEHICLE_MENU");
    press(Key::Escape);
    expectOnly("MAIN_MENU");
    EXPECT_FALSE(Application::isQuitting());
    press(Key::Escape);
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(NavigationTest, OnlyOnePopupAtATimeAndShowMenuLeavesItOpen) {
    nav().showSubMenu(P::SETTING_MENU);
    nav().showSubMenu(P::FREE_GOLD_POPUP);
    EXPECT_FALSE(shown("SETTING_MENU"));
    EXPECT_TRUE(shown("FREE_GOLD_POPUP"));
    nav().showMenu(M::VEHICLE_MENU);
    EXPECT_TRUE(shown("FREE_GOLD_POPUP"));
    // The path picks this pop-up's own close button, since other pop-ups have a CloseSubMenu as
    // well.
    click("FREE_GOLD_POPUP/Panel/CloseSubMenu");
    EXPECT_FALSE(nav().isSubMenuVisible);
    expectOnly("VEHICLE_MENU");
}

TEST_F(NavigationTest, LockedVehicleOpensUnlockOrOutOfCashInsteadOfTheModeMenu) {
    struct Row {
        int gold;
        const char* popup;
    };
    // Exactly 500 gold is enough for the unlock pop-up; 499 is one short and leads to the
    // out-of-cash one.
    for (Row r : {Row{500, "CAR_UNLOCK_POPUP"}, Row{499, "OUT_OF_CASH"}}) {
        // Clears the pop-up and the flag an earlier row may have left, so that each row is judged
        // on its own.
        nav().CloseSubMenu();
        OutOfCashMenu::isCarBuy = false;
        record().CurrentSelectedVehicle = 2;  // costs 500 gold
        record().PlayerGold = r.gold;
        nav().showMenu(M::VEHICLE_MENU);
        click("openGameModesMenu");
        EXPECT_TRUE(shown(r.popup)) << r.gold;
        expectOnly("VEHICLE_MENU");
        EXPECT_EQ(OutOfCashMenu::isCarBuy, std::string(r.popup) == "OUT_OF_CASH");
    }
}

TEST_F(NavigationTest, UpgradeChecksCashAndKeepsTheOutOfCashFlag) {
    OutOfCashMenu::isCarBuy = true;
    record().PlayerCash = 299;  // vehicle 1's upgrade costs 300
    click("StartMenuDrive");
    click("openCarUpGradePopup");
    EXPECT_TRUE(shown("OUT_OF_CASH"));
    // The upgrade path leaves the flag as it found it, unlike the locked-vehicle path, which sets
    // it. Starting from true makes an accidental reset visible.
    EXPECT_TRUE(OutOfCashMenu::isCarBuy);
    record().PlayerCash = 300;
    click("openCarUpGradePopup");
    EXPECT_TRUE(shown("CAR_UPGRADE_POPUP"));
}

TEST_F(NavigationTest, ReturningFromARaceOpensTheGarageOverTheMainMenu) {
    // Set before the load because the menu scene reads it while starting. It works once and is
    // false again afterwards.
    MainMenuManager::isGoToGrage = true;
    record().isSoundOn = false;
    Runtime::loadSceneNow("UIScene");
    frames(1);
    expectOnly("VEHICLE_MENU");
    EXPECT_THAT(nav().menusStack, ElementsAre(M::MAIN_MENU, M::VEHICLE_MENU));
    EXPECT_FALSE(MainMenuManager::isGoToGrage);
    // The record's sound switch is applied during the load too: off gives volume 0.
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    press(Key::Escape);
    expectOnly("MAIN_MENU");
}

TEST_F(NavigationTest, PageButtonsOpenTheirAddressesAndExchangeLoadsTheAccountScene) {
    click("RateUs");  // the rate-us dialog, whose second page opens the store page
    EXPECT_TRUE(shown("RateUsMenu/UI1"));
    click("enjoyingGame");
    click("RateUSURL");
    EXPECT_FALSE(shown("RateUsMenu"));
    click("MoreGames");
    click("FB");
    // The addresses are listed in click order, so this also proves that each button opened its own
    // page, and opened it once.
    EXPECT_THAT(Application::openedUrls(),
                ElementsAre(MConstants::RATE_US, Settings::getString("more_games_url"),
                            Settings::getString("social_url")));
    EXPECT_FALSE(MConstants::RATE_US.empty());
    click("OpenExchange");
    EXPECT_EQ(SceneManager::activeScene().name(), "Information");
    // Escape in this scene loads the menu scene again.
    press(Key::Escape);
    EXPECT_EQ(SceneManager::activeScene().name(), "UIScene");
}

}  // namespace

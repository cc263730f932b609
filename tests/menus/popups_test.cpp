// The menu scene's pop-ups, clicked by name as a player (or a script) does: the reward pop-ups
// pay once and save, the rank-up follows experience, the settings pop-up saves on show, the
// rate-us dialog starts on its first page, the loading bar follows the load, the decorations
// blink and scale in, the quit dialog, and the promotion of the main and mode menus.
#include <gmock/gmock.h>

#include <filesystem>

#include "ads/RewardRoutes.h"
#include "menus/CongratsPopup.h"
#include "menus/LevelUpMenuManager.h"
#include "menus/Loading.h"
#include "menus/SettingMenuManger.h"
#include "platform/core/audio_listener.h"
#include "platform/vehicles/mobile_controls.h"
#include "platform/vehicles/tween.h"
#include "promo/PromoDataController.h"
#include "promo/promo_file.h"
#include "state/save_file.h"
#include "support/menu_fixture.h"

using namespace engine;
using testing::ElementsAre;
using P = SubMenuNames;

namespace {

class PopupsTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        openMenuScene();
    }
    // Reads a label by object name or path. A missing object or label gives a marker text holding
    // the name, so the comparison fails with a readable message instead of a null access.
    static std::string text(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "<no label " + name + ">";
    }
    // Decodes the save file from disk, so tests compare what was really written and not the record
    // in memory. A missing or undecodable file is reported as a failure and yields a default
    // record, which lets the caller read fields without a check.
    static PlayerDataSerializeable saved() {
        auto bytes = Storage::readFile(PlayerDataController::Instance->savePath());
        // A missing file becomes a failed result here, so that it and a decoding error meet in the
        // one check below.
        auto r = bytes ? decodeSave(*bytes) : engine::Result<PlayerDataSerializeable>(Error{"x"});
        EXPECT_TRUE(r);
        return r ? *r : PlayerDataSerializeable{};
    }
    // Loads the menu scene afresh, which repeats the work done when the main menu is shown, such
    // as the rank check and the promotion draw. Pointers to objects of the old scene must be
    // looked up again after this call.
    static void reopenMenus() {
        Runtime::loadSceneNow("UIScene");
        frames(1);
    }
};

// The gold is paid whichever way the pop-up is left, so the three rows add 50 each and the balance
// ends 150 above its start.
TEST_F(PopupsTest, TheWatchedVideosGoldIsPaidOnceWhetherCollectedOrClosed) {
    struct Row {
        const char* label;
        std::function<void()> leave;
    } rows[] = {
        {"collected", [] { click("giveReward"); }},
        {"closed", [] { click("CONGRATS_POPUP/CloseSubMenu"); }},
        {"back key", [] { press(Key::Escape); }},
    };
    int gold = record().PlayerGold;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(RewardRoutes::run(RewardRoute::FreeGold));  // a watched free-gold video
        frames(1);
        ASSERT_TRUE(shown("CONGRATS_POPUP"));
        EXPECT_EQ(text("CONGRATS_POPUP/requiredCoins"), "50");
        row.leave();
        EXPECT_FALSE(shown("CONGRATS_POPUP"));
        // The expected total runs on across the rows, so a double payment in one row (100 instead
        // of 50) fails in that row. The record, the save file and the balance on screen must all
        // agree with it.
        gold += 50;
        EXPECT_EQ(record().PlayerGold, gold);
        EXPECT_EQ(saved().PlayerGold, gold);
        EXPECT_EQ(nav().PlayerGoldText->text, std::to_string(gold));
    }
    // Pressing again without a new showing pays nothing.
    CongratsPopup* c = findByName("CONGRATS_POPUP", true)->getComponent<CongratsPopup>();
    c->giveReward();
    EXPECT_EQ(record().PlayerGold, gold);
}

TEST_F(PopupsTest, ExperienceEarnsTheRankUpWhichPaysOnceAndSaves) {
    // The thresholds grow faster than the rank: these four values fit 500 * n * (n - 1), for
    // example 500 * 3 * 2 = 3000 for rank 3.
    EXPECT_EQ(LevelUpMenuManager::experienceFor(1), 0);
    EXPECT_EQ(LevelUpMenuManager::experienceFor(2), 1000);
    EXPECT_EQ(LevelUpMenuManager::experienceFor(3), 3000);
    EXPECT_EQ(LevelUpMenuManager::experienceFor(5), 10000);
    EXPECT_FALSE(shown("LEVEL_UP")) << "no experience yet";

    // One point below the threshold offers nothing, and 1000 offers rank 2. The check runs when
    // the menus are shown, hence the reload after each change of xpoints.
    record().xpoints = 999;
    reopenMenus();
    EXPECT_FALSE(shown("LEVEL_UP"));
    record().xpoints = 1000;
    reopenMenus();
    ASSERT_TRUE(shown("LEVEL_UP"));
    EXPECT_EQ(text("LEVEL_UP/rankText"), "2");
    EXPECT_EQ(text("LEVEL_UP/requiredCoins"), "50");
    EXPECT_FALSE(MainMenuManager::isRankUp) << "cleared once opened";

    press(Key::Escape);  // closed without collecting: offered again on the next showing
    reopenMenus();
    ASSERT_TRUE(shown("LEVEL_UP"));
    // Read only now, after the uncollected showing, so that the added 50 below comes from the
    // collected one alone.
    const int gold = record().PlayerGold;
    click("LEVEL_UP/giveReward");
    EXPECT_FALSE(shown("LEVEL_UP"));
    EXPECT_EQ(record().Rank, 2);
    EXPECT_EQ(record().PlayerGold, gold + 50);
    EXPECT_EQ(saved().Rank, 2);
    EXPECT_EQ(saved().PlayerGold, gold + 50);
    EXPECT_EQ(nav().PlayerRankText->text, "2");
    // Called directly because the pop-up and its button are hidden by now. A second call must not
    // raise the rank past 2.
    findByName("LEVEL_UP", true)->getComponent<LevelUpMenuManager>()->giveReward();
    EXPECT_EQ(record().Rank, 2) << "once per showing";

    reopenMenus();
    EXPECT_FALSE(shown("LEVEL_UP")) << "rank 3 needs 3000";
}

TEST_F(PopupsTest, OpeningTheSettingsSavesTheRecordAndShowsItsSoundSwitch) {
    record().PlayerGold = 777;  // changed, not yet saved
    record().isSoundOn = false;
    click("openSettings");
    EXPECT_EQ(saved().PlayerGold, 777) << "saved on show, nothing changed";
    EXPECT_TRUE(shown("SETTING_MENU/GeneralPage"));
    // The switch shows the record's value, set to false above, and not a default of its own.
    EXPECT_FALSE(findByName("toggleSound", true)->getComponent<ui::Toggle>()->isOn());

    // Each click flips the switch, applies the volume at once and saves: on gives volume 1 and a
    // saved true, off gives 0 and a saved false.
    ASSERT_TRUE(findByName("toggleSound", true)->getComponent<ui::Toggle>()->click());
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_TRUE(saved().isSoundOn);
    ASSERT_TRUE(findByName("toggleSound", true)->getComponent<ui::Toggle>()->click());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_FALSE(saved().isSoundOn);

    // The path picks the on-screen button scheme, which is stored as 1. Choosing it offers the
    // buttons and stops the gamepad from driving.
    click("ScreenButtons/ChangeController");
    EXPECT_EQ(saved().SelectedControl, 1);
    EXPECT_EQ(text("schemeText"), "The keyboard and the on-screen buttons drive.");
    EXPECT_TRUE(MobileControls::offered());
    EXPECT_FALSE(Input::gamepadDrives());
}

TEST_F(PopupsTest, TheBackKeyCancelsAKeyCaptureWithoutClosingTheSettings) {
    click("openSettings");
    click("ShowKeys");
    // The click starts waiting for a key. While that lasts, Escape ends the capture instead of
    // reaching the pop-up, and the brake keeps its old key, Down. The next Escape finds no capture
    // and closes the pop-up.
    click("brake/RemapKey");
    EXPECT_TRUE(
        findByName("SETTING_MENU", true)->getComponent<SettingMenuManger>()->capturingKey());
    press(Key::Escape);
    EXPECT_TRUE(shown("SETTING_MENU")) << "Escape cancelled the capture only";
    EXPECT_EQ(InputBindings::key(DriveAction::Brake, 0), Key::Down);
    press(Key::Escape);
    EXPECT_FALSE(shown("SETTING_MENU"));
}

TEST_F(PopupsTest, TheRateUsDialogAlwaysOpensOnItsFirstPageAndTheBackKeyClosesIt) {
    // Two rounds, because the first leaves the dialog on its second page. The second round fails
    // if opening does not go back to UI1.
    for (int opening = 0; opening < 2; ++opening) {
        click("RateUs");
        EXPECT_TRUE(shown("RateUsMenu/UI1"));
        EXPECT_FALSE(shown("RateUsMenu/UI2"));
        click("enjoyingGame");
        EXPECT_TRUE(shown("RateUsMenu/UI2"));
        press(Key::Escape);
        EXPECT_FALSE(shown("RateUsMenu"));
        EXPECT_FALSE(Application::isQuitting()) << "the back key closed the dialog only";
    }
    click("RateUs");
    click("RateUsMenu/UI1/closeRateUs");
    EXPECT_FALSE(shown("RateUsMenu"));
    // Closing from the first page neither sets isRateUSDone nor opens a page.
    EXPECT_FALSE(record().isRateUSDone);
    EXPECT_TRUE(Application::openedUrls().empty());
}

TEST_F(PopupsTest, TheLoadingBarFollowsTheBackgroundLoad) {
    // The pop-up's object kept across the load, so that the whole load can be watched.
    GameObject& root = *findByName("LOADING", true);
    // Made a root object before it is kept, so that the scene change cannot take it away together
    // with its former parent. The bar pointer below stays usable after the load for the same
    // reason.
    root.transform().setParent(nullptr);
    dontDestroyOnLoad(root);
    auto* bar = findByName("fillBar", true)->getComponent<ui::Image>();
    nav().showSubMenu(P::LOADING);
    frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    SceneManager::loadSceneAsync("Information");
    std::vector<float> fills;
    // One sample per frame: still 0 after the first, then 0.9 from the second on. The bar does not
    // move from 0.9 when the new scene goes live, so a full bar is no sign to wait for.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        fills.push_back(bar->fillAmount);
    }
    EXPECT_THAT(fills, ElementsAre(0.0f, 0.9f, 0.9f, 0.9f)) << "built, then live";
    EXPECT_EQ(SceneManager::activeScene().name(), "Information");
    // A value above the range is held at the top: 1.5 fills the bar to 1.
    root.getComponent<Loading>()->OnValueUpdate(1.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
}

TEST_F(PopupsTest, PopupsScaleInAndRankUpNewsBlinksWhileShown) {
    record().xpoints = 1000;
    reopenMenus();
    GameObject& panel = *ScriptRunner::findObject("LEVEL_UP/Panel");
    // Read one frame after the showing, when the scaling has hardly begun.
    EXPECT_LT(panel.transform().localScale().x, 0.01f) << "from nothing";
    auto* news = findByName("NewRank", true)->getComponent<ui::Label>();
    std::vector<bool> blink;
    // Samples the label before each step, at about 0, 0.3, 0.6 and so on up to 1.5 seconds, so the
    // alternating result means one change per 0.3 seconds. The six steps last 1.8 seconds
    // together, which also carries the panel past its one second of scaling.
    for (int i = 0; i < 6; ++i) {
        blink.push_back(news->enabled());
        runFor(0.3f);
    }
    EXPECT_THAT(blink, ElementsAre(true, false, true, false, true, false));
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1) << "full size after a second";
    EXPECT_FLOAT_EQ(panel.transform().localScale().y, 1);
    EXPECT_FLOAT_EQ(panel.transform().localScale().z, 1);
    // The curve is symmetric about its middle, so half the time gives half the way.
    EXPECT_FLOAT_EQ(tween::evaluate("easeInOutExpo", 0.5f), 0.5f);
}

TEST_F(PopupsTest, TheQuitDialogAsksFirstAndItsBackKeyQuits) {
    click("AskToQuit");
    EXPECT_TRUE(shown("QuitMenu"));
    click("Stay");
    EXPECT_FALSE(shown("QuitMenu"));
    EXPECT_FALSE(Application::isQuitting());
    // Staying closed the dialog without quitting, so it has to be opened again before QuitGame can
    // be pressed.
    click("AskToQuit");
    click("QuitGame");
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(PopupsTest, TheMenusOfferUnopenedGamesAndPressingOneOpensMarksAndSaves) {
    ASSERT_NE(PromoDataController::Instance, nullptr);
    EXPECT_TRUE(Storage::fileExists(dir.file("Promodata.Gd"))) << "created on first start";
    // A reference into the live data, so marks set by later presses are seen here without another
    // read. The controller and its list have to outlive the menu reloads below.
    auto& list = PromoDataController::Instance->playerData.PromoListList;
    ASSERT_EQ(list.size(), 3u);
    // The main menu draws a promotion every time it is shown.
    EXPECT_TRUE(shown("MAIN_MENU/PromoteGame"));
    // The number of presses must equal both the pages opened and the entries marked, running 1, 2,
    // 3 for the three games. That works only if a game already opened is not offered again.
    for (size_t pressed = 1; pressed <= list.size(); ++pressed) {
        click("MAIN_MENU/PromoteGame");
        EXPECT_EQ(Application::openedUrls().size(), pressed);
        int opened = 0;
        for (const auto& p : list) opened += p.isPromoClicked ? 1 : 0;
        EXPECT_EQ(opened, static_cast<int>(pressed));
        auto onDisk = decodePromo(*Storage::readFile(dir.file("Promodata.Gd")));
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(*onDisk, PromoDataController::Instance->playerData) << "saved with the mark";
        // The draw that follows a press is random and may find nothing although unopened games
        // remain. The last round skips this step, because a hidden button is then the right
        // result.
        if (pressed < list.size() && !shown("MAIN_MENU/PromoteGame")) {
            reopenMenus();  // twelve unlucky draws: the next showing draws again
            ASSERT_TRUE(shown("MAIN_MENU/PromoteGame"));
        }
    }
    EXPECT_FALSE(shown("MAIN_MENU/PromoteGame")) << "every game opened: nothing to offer";
    reopenMenus();
    EXPECT_FALSE(shown("MAIN_MENU/PromoteGame"));
    click("StartMenuDrive");
    click("openGameModesMenu");
    // The promotion's holder stays visible in the mode menu; its button is hidden, as no unopened
    // game is left.
    EXPECT_TRUE(shown("PromoClickController"));
    EXPECT_FALSE(shown("PromoClickController/PromoteGame"));
}

TEST_F(PopupsTest, TheModeMenusPromotionButtonOpensTheGameItShows) {
    click("StartMenuDrive");
    click("openGameModesMenu");
    ASSERT_TRUE(shown("MODE_SELCT_MENU/PromoteGame"));
    click("MODE_SELCT_MENU/PromoteGame");
    ASSERT_EQ(Application::openedUrls().size(), 1u);
    int opened = 0;
    // One entry may be marked, and its link must be the page that was opened. This catches a
    // button that opens one game and marks another.
    for (const auto& p : PromoDataController::Instance->playerData.PromoListList)
        if (p.isPromoClicked) {
            ++opened;
            EXPECT_EQ(p.gameLink, Application::openedUrls()[0]);
        }
    EXPECT_EQ(opened, 1);
}

}  // namespace

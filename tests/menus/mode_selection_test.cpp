// The ways from the menus into a run: the mode menu, the level list and the track sets.
#include <gmock/gmock.h>

#include "ads/RewardRoutes.h"
#include "menus/EnviornmentSelectionMenu.h"
#include "menus/LevelSelectionMenuManager.h"
#include "menus/MenuManager.h"
#include "menus/OutOfCashMenu.h"
#include "platform/core/storage.h"
#include "state/BestTimes.h"
#include "state/save_file.h"
#include "support/menu_fixture.h"

using namespace engine;
using engine::ads::HouseAdNetwork;
using testing::ElementsAre;
using testing_support::CountingMediation;
using Mode = MConstants::GAME_MODES;

namespace {

class ModeSelectionTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine::ads::HouseAdConfig ads;
        ads.autoClose = true;  // nobody clicks in a test
        // The adverts are configured before the menus open, so that any advert the menus start
        // already closes by itself.
        HouseAdNetwork::configure(ads);
        openMenuScene();
    }

    // Goes by way of the garage, and so through the advert asked for there. It expects the start
    // menu to be showing.
    static void toModeMenu() {
        click("StartMenuDrive");
        click("openGameModesMenu");
    }
    static void toLevelList() {
        toModeMenu();
        click("SelectMode2");
    }
    /// The menu scene afresh, the progress record kept.
    static void reopenMenus() {
        // Static state such as the mode and the level number outlives the reload. The frame lets
        // the new scene settle before a test clicks in it.
        Runtime::loadSceneNow("UIScene");
        frames(1);
    }
    static std::string sceneName() { return SceneManager::activeScene().name(); }
    static std::string text(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "<no label " + name + ">";
    }
    static std::string pictureOf(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        auto* img = o ? o->getComponent<ui::Image>() : nullptr;
        return img ? img->picture.name : "<no image " + name + ">";
    }
    // Reads the file in storage, not the live record, so it shows what was really written. A
    // missing or undecodable file gives a default record.
    static PlayerDataSerializeable saved() {
        auto bytes = Storage::readFile(PlayerDataController::Instance->savePath());
        if (!bytes) return {};
        auto decoded = decodeSave(*bytes);
        return decoded ? *decoded : PlayerDataSerializeable{};
    }
    /// Runs frames until the house network's rewarded video has given its result.
    static void watchVideo() {
        // The limit of 3600 frames keeps a video that never reports from hanging the test. The
        // assertion after the loop leaves only this helper; the calling test carries on.
        for (int i = 0; i < 60 * 60 && AdsManager::isRewardedVideoPending(); ++i) frames(1);
        ASSERT_FALSE(AdsManager::isRewardedVideoPending());
    }
};

// ---- mode menu ----

TEST_F(ModeSelectionTest, EachModeButtonSetsTheModeAndLeadsOn) {
    struct Row {
        const char* button;
        Mode modeBefore;
        Mode modeAfter;
        bool loading;          // the loading pop-up is shown
        const char* menu;      // the full-screen menu shown after the click
        const char* sceneNow;  // a few frames later
        int level;             // the level it plays
    };
    // The order of the rows counts: the second one brings the level number down to 1, and the
    // third, which never opens the level list, inherits it. The modes before and after differ
    // wherever the button is meant to set one.
    const Row rows[] = {
        {"SelectMode1", Mode::LEVEL, Mode::FREE, true, "MODE_SELCT_MENU", "Varnok_Levels", 3},
        {"SelectMode2", Mode::FREE, Mode::LEVEL, false, "ENVIORNMENT_SELECTION", "UIScene", 1},
        // Straight in: no pop-up, and the mode is whatever it was.
        {"SelectMode3", Mode::FREE, Mode::FREE, false, "MODE_SELCT_MENU", "Varnok_Levels", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        reopenMenus();
        toModeMenu();
        // Set after the walk through the menus, right before the click, so that only the button
        // can account for the mode found afterwards.
        MConstants::CurrentGameMode = r.modeBefore;
        GameObject* o = ScriptRunner::findObject(r.button);
        // The button is pressed directly and no frame is run until the checks are done, so they
        // see the moment between the request and the scene change.
        ASSERT_TRUE(o && o->getComponent<ui::Button>()->click());
        EXPECT_EQ(MConstants::CurrentGameMode, r.modeAfter);
        EXPECT_EQ(shown("LOADING"), r.loading);
        EXPECT_TRUE(shown(r.menu));
        EXPECT_EQ(sceneName(), "UIScene") << "the level scene loads in the background";
        frames(4);
        EXPECT_EQ(sceneName(), r.sceneNow);
        // 3 from the program's start until the level list (which takes the selected level)
        // has been shown once.
        EXPECT_EQ(MConstants::CurrentLevelNumber, r.level);
    }
}

TEST_F(ModeSelectionTest, TheFirstModeMenuEverSavesTheFlagAndEveryLaterOneAsksForAnAdvert) {
    ASSERT_FALSE(record().isNotFirstTime);
    toModeMenu();
    EXPECT_EQ(CountingMediation::interstitials, 1) << "only the one on the way to the garage";
    EXPECT_TRUE(saved().isNotFirstTime);
    // Back to the garage. The next click enters the mode menu a second time, and the count going
    // from 1 to 2 is that visit's own advert.
    press(Key::Escape);
    click("openGameModesMenu");
    EXPECT_EQ(CountingMediation::interstitials, 2);
}

TEST_F(ModeSelectionTest, BackKeyWalksBackFromTheTrackSetsAndTheTrackButtonsLoadTheirScenes) {
    // Two steps back are expected, from the track sets to the modes and from there to the garage,
    // with the program still running.
    toLevelList();
    press(Key::Escape);
    EXPECT_TRUE(shown("MODE_SELCT_MENU"));
    press(Key::Escape);  // the chooser beside the modes keeps its quitting key to itself
    EXPECT_TRUE(shown("VEHICLE_MENU"));
    EXPECT_FALSE(Application::isQuitting());

    for (auto [button, scene] : {std::pair{"playCarScene", "Race_Track_01"},
                                 std::pair{"playBikeScene", "Race_Track_02-2"}}) {
        reopenMenus();
        toModeMenu();
        click(button);
        EXPECT_EQ(sceneName(), scene);
    }

    // On its own, with no navigator about, the chooser's back key quits.
    reopenMenus();
    toModeMenu();
    // With the navigator enabled, Escape would be a step back as above. It is switched off and the
    // chooser switched on, so that the chooser alone answers the key. This comes last because the
    // program is then quitting.
    nav().setEnabled(false);
    ScriptRunner::findObject("TrackDays")->getComponent<MenuManager>()->setEnabled(true);
    frames(1);  // it starts
    press(Key::Escape);
    EXPECT_TRUE(Application::isQuitting());
}

// ---- level list ----

TEST_F(ModeSelectionTest, LevelClicksStartUnlockedLevelsOfferTheNextAndIgnoreTheRest) {
    struct Row {
        int level;
        bool starts;
        bool offersUnlock;
    };
    // With level 4 the last one open, 3 is open and starts, 5 is the very next and is offered, and
    // 6 lies beyond that and does nothing.
    for (Row r : {Row{3, true, false}, Row{5, false, true}, Row{6, false, false}}) {
        SCOPED_TRACE(r.level);
        reopenMenus();
        // The record is reset for every row, since a started level changes the selection and the
        // track set. It is filled before the list opens, because the list takes its state from it.
        record().LastUnlockedLevel = 4;
        record().currentSelectLevel = 1;
        record().CurrentEnvironment = 2;
        toLevelList();
        EXPECT_EQ(MConstants::CurrentLevelNumber, 1) << "the list takes the selected level";
        // The way to the list asks for adverts too, so only the difference made by this click is
        // compared.
        const int adsBefore = CountingMediation::interstitials;
        click("Level" + std::to_string(r.level));
        EXPECT_EQ(CountingMediation::interstitials, adsBefore + 1) << "every click asks for one";
        EXPECT_EQ(shown("LOADING"), r.starts);
        EXPECT_EQ(shown("LEVEL_UNLOCK_POPUP"), r.offersUnlock);
        EXPECT_EQ(record().currentSelectLevel, r.starts ? r.level : 1);
        EXPECT_EQ(MConstants::CurrentLevelNumber, r.starts ? r.level : 1);
        // Starting a numbered level puts the track set back to 1; a click that starts nothing
        // leaves the 2 chosen above.
        EXPECT_EQ(record().CurrentEnvironment, r.starts ? 1 : 2);
        frames(4);
        EXPECT_EQ(sceneName(), r.starts ? "Varnok_Levels" : "UIScene");
    }
}

TEST_F(ModeSelectionTest, LevelButtonsShowLockOfferCurrentAndStars) {
    for (bool adReady : {false, true}) {
        SCOPED_TRACE(adReady ? "ad ready" : "no ad");
        reopenMenus();
        // Decides what the next locked level shows: the free offer when an advert is ready, the
        // plain lock when none is. Levels further on show the lock either way.
        CountingMediation::available = adReady;
        record().LastUnlockedLevel = 4;
        record().currentSelectLevel = 2;
        // The stars are kept by index from 0, so these are levels 1 and 2, with three stars and
        // two.
        record().StarsList[0] = 3;
        record().StarsList[1] = 2;
        // Times are in milliseconds: 24860 reads as 0:24.86. Level 6 is given one as well, to show
        // that a locked level hides its time.
        BestTimes::store("level_01", {24860, 1, {}});
        BestTimes::store("level_06", {61000, 1, {}});  // from a record that had it open
        toLevelList();
        struct Row {
            int level;
            bool button, current, lock, offer;
            const char* best;  ///< under the stars; nullptr: none shown
        };
        const Row rows[] = {
            {1, true, false, false, false, "0:24.86"},
            {2, false, true, false, false, nullptr},
            {4, true, false, false, false, nullptr},
            {5, false, true, !adReady, adReady, nullptr},  // locked levels wear the current look
            {6, false, true, true, false, nullptr},
        };
        for (const Row& r : rows) {
            // The buttons share their child names, so each lookup needs the level's own object as
            // a prefix.
            const std::string b = "Level" + std::to_string(r.level) + "/";
            SCOPED_TRACE(r.level);
            EXPECT_EQ(shown(b + "levelButton"), r.button);
            EXPECT_EQ(shown(b + "levelButtonCurrent"), r.current);
            EXPECT_EQ(shown(b + "lockImage"), r.lock);
            EXPECT_EQ(shown(b + "freeLockedImage"), r.offer);
            EXPECT_EQ(text(b + "levelNoText"), std::to_string(r.level));
            EXPECT_EQ(shown(b + "bestTimeText"), r.best != nullptr);
            if (r.best) EXPECT_EQ(text(b + "bestTimeText"), r.best);
        }
        EXPECT_THAT((std::vector{pictureOf("Level1/Star1"), pictureOf("Level1/Star3")}),
                    ElementsAre("star", "star"));
        EXPECT_THAT((std::vector{pictureOf("Level2/Star1"), pictureOf("Level2/Star2"),
                                 pictureOf("Level2/Star3")}),
                    ElementsAre("star", "star", "star_empty"));
    }
}

TEST_F(ModeSelectionTest, AWatchedVideoUnlocksTheNextLevelWhicheverLevelWasPlayedLast) {
    record().LastUnlockedLevel = 4;
    record().currentSelectLevel = 2;  // the player last played level 2
    toLevelList();
    click("Level5");
    click("UnlockLevelButtonClik");
    EXPECT_FALSE(shown("LEVEL_UNLOCK_POPUP")) << "the pop-up gives way to the video";
    // The flag marks what the pending video is for; it is set when the video is asked for and must
    // be cleared once the result has been dealt with.
    EXPECT_TRUE(AdsManager::isUnLockLevel);
    EXPECT_TRUE(AdsManager::isRewardedVideoPending());
    watchVideo();

    // The unlock counts on from the last open level, 4 to 5. Counting from the selected level 2
    // would have given 3.
    EXPECT_EQ(record().LastUnlockedLevel, 5);
    EXPECT_EQ(record().currentSelectLevel, 5);
    EXPECT_EQ(MConstants::CurrentLevelNumber, 5);
    EXPECT_EQ(saved().LastUnlockedLevel, 5);
    // The new level also becomes the selected one, so level 2 goes back to its ordinary button.
    EXPECT_TRUE(shown("Level5/levelButtonCurrent"));
    EXPECT_FALSE(shown("Level5/lockImage"));
    EXPECT_TRUE(shown("Level2/levelButton"));
    EXPECT_TRUE(shown("Level6/lockImage"));
    EXPECT_FALSE(AdsManager::isUnLockLevel) << "the flow is done";

    // A video skipped before its end unlocks nothing.
    HouseAdNetwork::setRewardedMode(engine::ads::RewardedMode::Close);
    // Level 6 is now the next in line, so it does get the offer. The video ends without a reward,
    // and the last open level stays at 5.
    click("Level6");
    click("UnlockLevelButtonClik");
    watchVideo();
    EXPECT_EQ(record().LastUnlockedLevel, 5);
    EXPECT_TRUE(shown("Level6/lockImage"));

    // With every level open, a stray unlock keeps the list as it is.
    record().LastUnlockedLevel = 15;
    record().currentSelectLevel = 15;
    // Called directly, since no locked level is left to click. Level 15 is the last, so neither
    // the record nor the level number may move to 16.
    LevelSelectionMenuManager::Instance->UnlockLevel();
    EXPECT_EQ(record().LastUnlockedLevel, 15);
    EXPECT_EQ(MConstants::CurrentLevelNumber, 15);
}

TEST_F(ModeSelectionTest, LeavingTheMenusDropsAnUnlockStillAskedFor) {
    toLevelList();
    // A fresh record has only level 1 open, which makes level 2 the one on offer.
    click("Level2");
    click("UnlockLevelButtonClik");
    ASSERT_TRUE(AdsManager::isUnLockLevel);
    // The scene changes while the video is still pending. Leaving must clear both the flag and the
    // list's instance, so that the result arriving later finds nothing to unlock.
    Runtime::loadSceneNow("Varnok_Levels");
    EXPECT_FALSE(AdsManager::isUnLockLevel);
    EXPECT_EQ(LevelSelectionMenuManager::Instance, nullptr);
    watchVideo();
    EXPECT_EQ(record().LastUnlockedLevel, 1);
}

TEST_F(ModeSelectionTest, TwoLevelsChosenInOneGoLoadTheLevelSceneOnce) {
    record().LastUnlockedLevel = 3;
    toLevelList();
    auto* levels = LevelSelectionMenuManager::Instance;
    ASSERT_NE(levels, nullptr);
    // Both clicks come before any frame runs, so the second request arrives while the first is
    // still waiting. Indexes 0 and 2 are levels 1 and 3.
    levels->onLevelClick(levels->levelsList[0]);
    levels->onLevelClick(levels->levelsList[2]);
    frames(2);
    EXPECT_EQ(sceneName(), "Varnok_Levels");
    // The id of the first root object stands for this build of the scene; a second load would make
    // new objects with another id.
    const ObjectId level = SceneManager::activeScene().roots().front()->id();
    frames(4);
    EXPECT_EQ(SceneManager::activeScene().roots().front()->id(), level) << "not built again";
    EXPECT_EQ(MConstants::CurrentLevelNumber, 3) << "the last choice is the one played";
}

// ---- track sets ----

TEST_F(ModeSelectionTest, ALockedTrackSetOffersItsUnlockOnlyWhenTheGoldSuffices) {
    struct Row {
        int gold;
        const char* popup;
    };
    // The price is 800, so these are the two sides of the limit: exactly enough is offered the
    // unlock, one short is not.
    for (Row r : {Row{800, "ENV_UNLOCK_POPUP"}, Row{799, "OUT_OF_CASH"}}) {
        SCOPED_TRACE(r.gold);
        reopenMenus();
        OutOfCashMenu::isCarBuy = true;  // the last shortfall was a vehicle's
        record().PlayerGold = r.gold;
        toLevelList();
        EXPECT_TRUE(shown("Environment2/lockOverLay"));
        EXPECT_EQ(text("Environment2/lockOverLay/priceText"), "800");
        click("Environment2");
        // The click selects the set even though it is still locked, because the pop-ups work on
        // the current set.
        EXPECT_EQ(record().CurrentEnvironment, 2);
        EXPECT_TRUE(shown(r.popup));
        EXPECT_FALSE(shown("LOADING"));
        EXPECT_EQ(sceneName(), "UIScene");
        if (std::string(r.popup) == "OUT_OF_CASH") {
            // The click must have turned the flag over, or the pop-up would speak of a vehicle.
            EXPECT_FALSE(OutOfCashMenu::isCarBuy);
        } else {
            EXPECT_EQ(text("ENV_UNLOCK_POPUP/Panel/requiredCoins"), "800");
        }
    }
}

TEST_F(ModeSelectionTest, UnlockingATrackSetPaysSavesAndStartsIt) {
    record().PlayerGold = 1000;
    toLevelList();
    click("Environment2");
    GameObject* confirm = ScriptRunner::findObject("UnlockEnviornment");
    // Pressed directly so that the payment, 1000 - 800 = 200, can be seen on the label and in the
    // file before a frame brings in the level scene.
    ASSERT_TRUE(confirm && confirm->getComponent<ui::Button>()->click());
    EXPECT_EQ(nav().PlayerGoldText->text, "200") << "before the level scene loads";
    PlayerDataSerializeable file = saved();
    EXPECT_EQ(file.PlayerGold, 200);
    // Entry 1 is track set 2, as the list counts from 0.
    EXPECT_FALSE(file.envioronmentList[1].isLocked);
    EXPECT_EQ(file.CurrentEnvironment, 2);
    frames(1);
    EXPECT_EQ(sceneName(), "Varnok_Levels");

    reopenMenus();
    toLevelList();
    EXPECT_FALSE(shown("Environment2/lockOverLay"));
    EXPECT_TRUE(shown("Environment3/lockOverLay"));

    // A stray confirm for a set already open pays nothing and just starts it.
    record().CurrentEnvironment = 2;
    // Too little for the price of 800, so the set can start only if the price is not asked again.
    record().PlayerGold = 100;
    ScriptRunner::findObject("ENVIORNMENT_SELECTION")
        ->getComponent<EnviornmentSelectionMenu>()
        ->UnlockEnviornment();
    EXPECT_EQ(record().PlayerGold, 100);
    frames(1);
    EXPECT_EQ(sceneName(), "Varnok_Levels");
}

TEST_F(ModeSelectionTest, AnUnlockedTrackSetOrOneWhoseNumberDoesNotMatchLoadsAtOnce) {
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        reopenMenus();
        // The lock is looked up by number, so with 7 here no entry answers to set 2 and it counts
        // as open. Set 1 is the ordinary open case beside it. With no gold at all, any demand for
        // payment would stop the load.
        record().envioronmentList[1].ID = 7;  // entry 2 carries another number: not locked
        record().PlayerGold = 0;
        toLevelList();
        click("Environment" + std::to_string(id));
        EXPECT_EQ(sceneName(), "Varnok_Levels");
        EXPECT_EQ(record().CurrentEnvironment, id);
    }
}

}  // namespace

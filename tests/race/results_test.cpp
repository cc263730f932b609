// The results screen: what it draws and pays, the stars it records and reveals, the level it
// unlocks, the skip offer, and the ways on from it.
#include <gmock/gmock.h>

#include <set>

#include "state/save_file.h"
#include "support/race_fixture.h"

using namespace engine;
using testing_support::AdsMediation;
using testing_support::LevelOptions;

namespace {

// Tests work in two steps: play() loads a level scene against the record, then end() finishes the
// run and brings up the results screen. What was paid or unlocked is then read from the live
// record, the labels and the save file.
class RaceResultsTest : public testing_support::RaceTest {
  protected:
    void SetUp() override {
        // The record is made here, not in play(), because some tests set its gold before they call
        // play().
        RaceTest::SetUp();
        makeRecord();
    }
    /// Loads the level scene for `level` with the record's newest level `lastUnlocked`.
    void play(int level, int lastUnlocked,
              MConstants::GAME_MODES mode = MConstants::GAME_MODES::LEVEL) {
        // Mode, level and record are set before the scene loads, so code that runs while the scene
        // starts already sees them.
        MConstants::CurrentGameMode = mode;
        MConstants::CurrentLevelNumber = level;
        record().currentSelectLevel = level;
        record().LastUnlockedLevel = lastUnlocked;
        // Eight equal levels make level 8 the last one. The 10 s limit is the base of the star
        // shares used below: 1 s driven leaves 90 %, 9.5 s leaves 5 %.
        loadLevelScene(std::vector<LevelOptions>(8, LevelOptions{.time = 10, .checkpoints = 1}));
    }
    /// Ends the run as the finish (after its four seconds) or a loss does.
    static void end(bool win) {
        // A win opens the results after a delay of four seconds, so 4.05 s is run. A loss opens
        // them within the call, with no time run.
        if (win) {
            hud().GameComplete();
            runFor(4.05f);
        } else {
            // The flag outlives a scene, so a test that plays several runs must not carry an
            // earlier win into this loss.
            MConstants::isPlayerWin = false;
            hud().GameOverByNoRevive();
        }
        // A failure here returns from end() alone; the calling test still runs on to its own
        // checks.
        ASSERT_TRUE(shown("gameOverMenu"));
    }
    // Reads the record back from disk, so a test can tell a saved change from one made in memory
    // alone. A missing file, or one that does not decode, gives a default-built record.
    static PlayerDataSerializeable saved() {
        auto bytes = Storage::readFile(PlayerDataController::Instance->savePath());
        if (!bytes) return {};
        auto decoded = decodeSave(*bytes);
        return decoded ? *decoded : PlayerDataSerializeable{};
    }
};

struct DrawCase {
    const char* name;
    bool win;
    MConstants::GAME_MODES mode;
    int goldLow, goldHigh;  ///< inclusive
};
// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes when a case fails.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceDrawTest : public RaceResultsTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(RaceDrawTest, PaysDrawnGoldCashAndExperienceAndSavesThem) {
    const DrawCase& c = GetParam();
    std::set<int> golds;
    // The same record is paid 25 times over, so amounts are measured as differences from a copy
    // taken before each run ends.
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        play(2, 5, c.mode);
        // Seeded after the scene has loaded, so that numbers drawn during loading cannot shift the
        // ones the results screen draws.
        Random::seed(seed);
        PlayerDataSerializeable before = record();
        end(c.win);
        int gold = record().PlayerGold - before.PlayerGold;
        int cash = record().PlayerCash - before.PlayerCash;
        int xp = record().xpoints - before.xpoints;
        EXPECT_GE(gold, c.goldLow);
        EXPECT_LE(gold, c.goldHigh);
        // Cash and experience have the same bounds in the four rows, won or lost; the gold range
        // alone depends on the row.
        EXPECT_GE(cash, 500);
        EXPECT_LE(cash, 999);
        EXPECT_GE(xp, 200);
        EXPECT_LE(xp, 299);
        golds.insert(gold);
        // Both labels must show the gold just paid, not the record's growing total.
        EXPECT_EQ(label("goldReward"), std::to_string(gold));
        EXPECT_EQ(label("freeMode"), std::to_string(gold));
        // The whole record is compared, so a save made before the last reward was added would fail
        // here.
        EXPECT_EQ(saved(), record()) << "the save file holds the paid record";
    }
    // Works in both directions: a range such as 100 to 149 must give at least two different
    // amounts over the 25 seeds, while the 0 to 0 row must give exactly one.
    EXPECT_EQ(golds.size() > 1, c.goldHigh > c.goldLow) << "the gold is drawn, not fixed";
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceDrawTest,
    testing::Values(DrawCase{"Win", true, MConstants::GAME_MODES::LEVEL, 100, 149},
                    DrawCase{"WinInFreeMode", true, MConstants::GAME_MODES::FREE, 100, 149},
                    DrawCase{"LossInLevelMode", false, MConstants::GAME_MODES::LEVEL, 0, 0},
                    DrawCase{"LossInFreeMode", false, MConstants::GAME_MODES::FREE, 20, 49}),
    [](const auto& row) { return std::string(row.param.name); });

// The first half checks the grade written to the record and the file, the second the timing of the
// reveal on screen.
TEST_F(RaceResultsTest, StarsAreRecordedOnlyWhenBetterAndRevealedOneByOne) {
    struct Row {
        int stored;
        float drive;  ///< seconds of the 10 s limit
        bool win;
        int recorded;
    };
    // 1 s driven leaves 90 % (3 stars); 9.5 s leaves 5 % (1 star). A lost run earns none, however
    // little time it took.
    for (Row r : {Row{0, 1, true, 3}, Row{1, 1, true, 3}, Row{2, 9.5f, true, 2},
                  Row{0, 9.5f, true, 1}, Row{2, 1, false, 2}, Row{0, 1, false, 0}}) {
        SCOPED_TRACE(std::to_string(r.stored) + " stored, " + std::to_string(r.drive) + " s");
        play(2, 5);
        // The list starts at zero, so index 1 is level 2. The old grade must be in place before
        // end(), which compares the new one with it.
        record().StarsList[1] = r.stored;
        runFor(r.drive);
        end(r.win);
        EXPECT_EQ(record().StarsList[1], r.recorded);
        EXPECT_EQ(saved().StarsList[1], r.recorded);
    }

    // The reveal shows the level's best grade, one slot every half second after a second.
    play(2, 5);
    // A stored 2 with a lost run separates the two possible sources: the reveal must show two
    // earned stars, though this run earned none.
    record().StarsList[1] = 2;
    runFor(9.5f);
    end(false);
    GameOverMenuManager& screen = results();
    // Both pictures are copied before the slots are overwritten, so the later comparisons do not
    // depend on what the slots hold.
    const ui::Picture earned = screen.starsSpriteList[0];
    const ui::Picture empty = screen.starsSpriteList[1];
    auto slot = [&](int i) -> ui::Picture& {
        return screen.starsList[static_cast<size_t>(i)]->picture;
    };
    // The slots get a marker picture, so a later change can only come from the reveal. Measured
    // from the opening of the screen, the checks fall at 0.95 s (nothing yet), 1.05 s (first),
    // 1.55 s (second) and 2.05 s (third).
    for (int i = 0; i < 3; ++i) slot(i) = ui::Picture{"none"};
    runFor(0.95f);
    EXPECT_EQ(slot(0).name, "none");
    runFor(0.1f);
    EXPECT_EQ(slot(0), earned);
    EXPECT_EQ(slot(1).name, "none");
    runFor(0.5f);
    EXPECT_EQ(slot(1), earned);
    runFor(0.5f);
    EXPECT_EQ(slot(2), empty) << "a 1-star run keeps the best grade of 2";
    runFor(2);
    // A reveal that kept rescheduling itself after the third slot would leave a pending call here.
    EXPECT_EQ(Runtime::pendingCallCount(), 0u) << "the reveal stops once the slots are filled";
}

struct UnlockCase {
    const char* name;
    int level, lastUnlocked;
    bool win, rateDone;
    // The record's newest level after the run; equal to lastUnlocked when nothing was opened.
    int newLast;
    bool rateUs;
    int nextPlays;  ///< the level NextLevel loads
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceUnlockTest : public RaceResultsTest, public testing::WithParamInterface<UnlockCase> {};

// Follows one run through the unlock, a repeated end-of-run call and the way on to the next level.
TEST_P(RaceUnlockTest, AWinOnTheNewestLevelUnlocksTheNextOnce) {
    const UnlockCase& c = GetParam();
    play(c.level, c.lastUnlocked);
    // Set between play() and end(), because the results screen decides whether to ask for a rating
    // when it opens.
    record().isRateUSDone = c.rateDone;
    end(c.win);
    EXPECT_EQ(record().LastUnlockedLevel, c.newLast);
    // The selection moves on exactly when a level was opened: for level 3 with 3 unlocked it is 3
    // + (4 - 3) = 4, for level 2 with 5 unlocked it stays 2 + 0 = 2.
    EXPECT_EQ(record().currentSelectLevel, c.level + (c.newLast - c.lastUnlocked));
    EXPECT_EQ(saved().LastUnlockedLevel, c.newLast);
    EXPECT_EQ(shown("RateUsUI"), c.rateUs);

    hud().GameOver();  // a late end-of-run call: the screen is already open
    EXPECT_EQ(record().LastUnlockedLevel, c.newLast) << "unlocked once";

    if (c.win)
        click("NextLevel");
    else
        results().NextLevel();  // the loss panel has no button for it
    // A win that opened level 4 already selected it, and NextLevel must play 4, not step on again
    // to 5. An older level 2 leads to 3, and a loss on the newest level 3 stays on 3.
    EXPECT_EQ(MConstants::CurrentLevelNumber, c.nextPlays);
    EXPECT_TRUE(shown("loading"));
    EXPECT_EQ(AdsMediation::interstitials, 1);
    // The id is kept rather than a reference, because the scene change on the next frame destroys
    // the object and only an id can still be asked about.
    ObjectId before = hud().objectId();
    frames(1);
    EXPECT_FALSE(isAlive(before)) << "the level scene is loaded afresh";
    EXPECT_EQ(SceneManager::activeScene().name(), "Varnok_Levels");
}

// The rows for level 5 differ only in rateDone: the rating screen opens when the question is still
// unanswered and stays shut once it has been answered.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceUnlockTest,
    testing::Values(UnlockCase{"NewestLevel3", 3, 3, true, false, 4, false, 4},
                    UnlockCase{"NewestLevel5AsksForARating", 5, 5, true, false, 6, true, 6},
                    UnlockCase{"NewestLevel5RatingDone", 5, 5, true, true, 6, false, 6},
                    UnlockCase{"OlderLevel", 2, 5, true, false, 5, false, 3},
                    UnlockCase{"LossOnTheNewest", 3, 3, false, false, 3, false, 3}),
    [](const auto& row) { return std::string(row.param.name); });

// Winning an older level does not move the selection, so NextLevel has to. If it did not, the
// second win would be graded as level 2 again.
TEST_F(RaceResultsTest, TheLevelNextLevelPlaysIsTheOneItsResultsRecord) {
    play(2, 5);
    // Fifteen equal grades make a star written to the wrong level show up in the list comparison.
    record().StarsList = std::vector<int32_t>(15, 1);
    end(true);
    click("NextLevel");
    frames(1);
    ASSERT_EQ(MConstants::CurrentLevelNumber, 3);
    EXPECT_EQ(record().currentSelectLevel, 3) << "the level played next";
    runFor(1);  // 90 % of the limit left: 3 stars
    end(true);
    EXPECT_THAT(record().StarsList,
                testing::ElementsAre(1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
    // Levels 2 and 3 both lie below the newest level 5, so two wins open nothing.
    EXPECT_EQ(record().LastUnlockedLevel, 5);
}

TEST_F(RaceResultsTest, TheLastLevelOpensNothingPastItselfAndOffersNoWayOn) {
    // The test scene has eight levels: the eighth is the last.
    play(8, 8);
    end(true);
    EXPECT_EQ(record().LastUnlockedLevel, 8);
    EXPECT_EQ(record().currentSelectLevel, 8);
    EXPECT_EQ(saved().LastUnlockedLevel, 8);
    EXPECT_FALSE(shown("NextLevel"));
    // Called directly since the button is hidden; the method itself must also stop at the last
    // level.
    results().NextLevel();
    EXPECT_EQ(MConstants::CurrentLevelNumber, 8) << "the last level is played again";

    // More gold than the 500 a skip costs, on the newest level and after a loss: being the last
    // level is the one thing left that can hide the offer.
    record().PlayerGold = 620;
    play(8, 8);
    end(false);
    EXPECT_FALSE(shown("skipButton"));
    results().skipLevelYesClick();  // even if it were reached, there is nothing to buy
    // An exact match is possible because a loss in level mode pays no gold.
    EXPECT_EQ(record().PlayerGold, 620);
    EXPECT_EQ(record().LastUnlockedLevel, 8);
    EXPECT_EQ(record().currentSelectLevel, 8);

    // One before the last still opens the last.
    play(7, 7);
    end(true);
    EXPECT_EQ(record().LastUnlockedLevel, 8);
    EXPECT_TRUE(shown("NextLevel"));
}

// The first win opens level 2 and moves the selection there, while Retry plays level 1 again.
// Retry must therefore set the selection back, or the second win's stars would go to level 2.
TEST_F(RaceResultsTest, RetryAfterAWinThatOpenedTheNextLevelGradesTheLevelPlayed) {
    play(1, 1);
    runFor(9.5f);  // 5 % of the limit left: 1 star
    end(true);
    ASSERT_EQ(record().LastUnlockedLevel, 2);
    // starsOf() takes the level number, counted from one, whereas StarsList is indexed from zero.
    ASSERT_EQ(record().starsOf(1), 1);
    // The full path is needed because the pause menu has a Retry button too.
    click("gameOverMenu/Panel/Retry");
    frames(1);
    EXPECT_EQ(MConstants::CurrentLevelNumber, 1);
    EXPECT_EQ(record().currentSelectLevel, 1) << "the level played again is the one selected";
    runFor(1);  // 90 % left: 3 stars
    end(true);
    EXPECT_EQ(record().starsOf(1), 3) << "the replay raises the grade of the level it played";
    EXPECT_EQ(record().starsOf(2), 0) << "the next level, never driven, earns nothing";
    EXPECT_EQ(record().LastUnlockedLevel, 2);
    EXPECT_EQ(saved().StarsList, record().StarsList);
}

// The offer needs a loss, the newest level and at least 500 gold; rows that break one of these
// conditions get no offer.
TEST_F(RaceResultsTest, SkipIsOfferedAfterALossOnTheNewestLevelWithFiveHundredGold) {
    struct Row {
        bool win;
        int gold, level, lastUnlocked;
        MConstants::GAME_MODES mode;
        bool offered;
    };
    using enum MConstants::GAME_MODES;
    // The pair 500 and 499 pins the limit as inclusive. In the last row the free-mode loss pays at
    // least 20, which lifts 499 to 519 or more, yet the offer stays hidden.
    for (Row r : {Row{false, 620, 3, 3, LEVEL, true}, Row{false, 500, 3, 3, LEVEL, true},
                  Row{false, 499, 3, 3, LEVEL, false}, Row{false, 620, 2, 3, LEVEL, false},
                  Row{true, 620, 3, 3, LEVEL, false},
                  Row{false, 499, 3, 3, FREE, false}}) {  // decided before the run's gold
        SCOPED_TRACE(std::to_string(r.gold) + " gold, level " + std::to_string(r.level));
        record().PlayerGold = r.gold;
        play(r.level, r.lastUnlocked, r.mode);
        end(r.win);
        EXPECT_EQ(shown("skipButton"), r.offered);
    }
}

TEST_F(RaceResultsTest, SkippingCostsFiveHundredGoldAndPlaysTheNextLevel) {
    record().PlayerGold = 620;
    play(3, 3);
    end(false);
    click("skipButton");
    EXPECT_TRUE(shown("SkipUI"));
    // Refusing closes the dialog without charge, and the offer can be opened again right after.
    click("skipLevelNoClick");
    EXPECT_FALSE(shown("SkipUI"));
    EXPECT_EQ(record().PlayerGold, 620);

    click("skipButton");
    click("skipLevelYesClick");
    EXPECT_FALSE(shown("SkipUI"));
    // 620 - 500 = 120; the loss itself added nothing in level mode.
    EXPECT_EQ(record().PlayerGold, 120);
    EXPECT_EQ(record().LastUnlockedLevel, 4);
    EXPECT_EQ(record().currentSelectLevel, 4);
    EXPECT_EQ(MConstants::CurrentLevelNumber, 4);
    // Checked before the next frame loads the scene, so the purchase must already be on disk by
    // then.
    EXPECT_EQ(saved().PlayerGold, 120);
    EXPECT_EQ(saved().LastUnlockedLevel, 4);
    EXPECT_TRUE(shown("loading"));
    frames(1);
    EXPECT_EQ(SceneManager::activeScene().name(), "Varnok_Levels");
    // The level number has to survive the scene change, since the new scene is built for it.
    EXPECT_EQ(MConstants::CurrentLevelNumber, 4);
}

TEST_F(RaceResultsTest, RetryAndGarageLeaveTheScene) {
    struct Row {
        const char* button;
        int environment;
        const char* scene;  ///< nullptr: stays
    };
    for (Row r : {Row{"gameOverMenu/Panel/Retry", 1, "Varnok_Levels"},
                  Row{"gameOverMenu/Panel/Retry", 4, nullptr},
                  Row{"gameOverMenu/Panel/Continue", 4, "UIScene"}}) {
        SCOPED_TRACE(std::string(r.button) + " in environment " + std::to_string(r.environment));
        // Cleared for each row, because the flag outlives the scene and the last check expects it
        // to be set by Continue alone.
        MainMenuManager::isGoToGrage = false;
        record().CurrentEnvironment = r.environment;
        play(2, 5);
        end(false);
        // The counter runs on across the rows, so the click is measured as one more than before.
        int asked = AdsMediation::interstitials;
        ObjectId before = hud().objectId();
        click(r.button);
        EXPECT_TRUE(shown("loading"));
        EXPECT_EQ(AdsMediation::interstitials, asked + 1);
        frames(1);
        // With environment 4, Retry shows the loading screen but loads no scene, so the old HUD is
        // still alive after the frame. Continue leaves for the menus even in environment 4.
        EXPECT_EQ(isAlive(before), r.scene == nullptr);
        if (r.scene) {
            EXPECT_EQ(SceneManager::activeScene().name(), r.scene);
        }
        EXPECT_EQ(MainMenuManager::isGoToGrage, std::string(r.button).ends_with("Continue"));
    }
}

TEST_F(RaceResultsTest, RateUsOpensOnItsFirstPageAndAnAnswerIsSavedAtOnce) {
    struct Row {
        const char* label;
        // Clicked in order. The first row leaves from page one; the others go through enjoyingGame
        // to page two. Both pages have a closeRateUs, hence the paths.
        std::vector<const char*> clicks;
        // Closing either page is no answer and leaves the question open; refusing for good and
        // going to rate both count as one.
        bool answered;
        bool pageOpened;
    } rows[] = {
        {"not enjoying", {"RateUsUI/UI1/closeRateUs"}, false, false},
        {"later", {"enjoyingGame", "RateUsUI/UI2/closeRateUs"}, false, false},
        {"never", {"enjoyingGame", "NeverShoRateUS"}, true, false},
        {"rate now", {"enjoyingGame", "RateUSURL"}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Without this reset, the answer from the "never" row would keep the screen from opening
        // in the row after it.
        record().isRateUSDone = false;
        const size_t urls = Application::openedUrls().size();
        // Each win moves the newest level to 6, so play() puts it back to 5, where a win asks for
        // the rating.
        play(5, 5);
        end(true);
        ASSERT_TRUE(shown("RateUsUI"));
        EXPECT_TRUE(shown("RateUsUI/UI1"));
        EXPECT_FALSE(shown("RateUsUI/UI2"));
        for (const char* name : row.clicks) click(name);
        EXPECT_FALSE(shown("RateUsUI"));
        EXPECT_EQ(record().isRateUSDone, row.answered);
        // Saved with the answer: closing the game right after must not ask again.
        EXPECT_EQ(saved().isRateUSDone, row.answered);
        EXPECT_EQ(Application::openedUrls().size(), urls + (row.pageOpened ? 1 : 0));
        if (row.pageOpened) EXPECT_EQ(Application::openedUrls().back(), MConstants::RATE_US);
    }
}

}  // namespace

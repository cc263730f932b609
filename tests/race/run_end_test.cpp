// How a run ends: every end-of-run event with and without an advert ready, health, the revive
// by rewarded video, and the revive and pause screens holding the game still.
#include <gmock/gmock.h>

#include <algorithm>

#include "state/save_file.h"
#include "support/race_fixture.h"

using namespace engine;
using engine::ads::HouseAdNetwork;
using testing_support::AdsMediation;
using testing_support::LevelOptions;

namespace {

/// Where the fall zone of the test scene lies, off the levels' road.
const Vec3 kFallZone{-150, 1, 0};

// The record and the ads are made in start(), not in SetUp(), so a test may touch record() only
// after calling start().
class RaceRunEndTest : public testing_support::RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        // Assigned before start() loads the scene, so the fall zone is there for the tests that
        // move the vehicle into it.
        extras = [](Scene& s) {
            auto& fall = s.createObject("FallZone");
            fall.transform().setPosition(kFallZone);
            auto& box = fall.addComponent<BoxCollider>();
            box.size = {20, 10, 20};
            box.isTrigger = true;
            fall.addComponent<FallController>();
        };
    }
    /// A level scene with a record and the ad facade; `adReady` says whether an advert is ready.
    void start(LevelOptions level, bool adReady) {
        makeRecord();
        makeAds();
        // Set after the ad facade exists and before the scene loads, so the run begins with the
        // right answer.
        AdsMediation::available = adReady;
        loadLevelScene({level});
    }
    static float health() { return hud().currentHealth; }
    // The bar shows health as a share of 100: 20 health fills it to 0.2.
    static float bar() { return hud().PlayerHealth->fillAmount; }
    static bool offered() { return shown("reviveMenu"); }
    static bool over() { return shown("gameOverMenu"); }
};

enum class Event { Finish, Hits, TimeOut, Fall, Survived };

struct EndCase {
    const char* name;
    Event event;
    bool adReady;
    // When this is set the test stops at the offer, and resultsAfter is not looked at.
    bool reviveOffered;
    bool win;
    bool timeOver;
    // Zero means the screen must be open as soon as the event has happened, with no further time
    // run.
    float resultsAfter;  ///< game seconds from the event to the results screen
};
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceRunEndTableTest : public RaceRunEndTest, public testing::WithParamInterface<EndCase> {};

// Starts a level that suits the event, sets the event off, then checks one of two outcomes: a held
// game with the revive offer open, or the results screen, at once or after a delay.
TEST_P(RaceRunEndTableTest, EachEventEndsInAReviveOfferOrTheResults) {
    const EndCase& c = GetParam();
    // A long limit keeps the clock from ending the finish, hit and fall cases before their own
    // event does.
    LevelOptions level{.time = 100};
    if (c.event == Event::TimeOut || c.event == Event::Survived) {
        level.time = 1;
        level.timed = true;
        // A survival level turns the meaning of the clock round: the same run-out that loses a
        // timed level wins this one.
        level.survival = c.event == Event::Survived;
    }
    start(level, c.adReady);
    // Set to the opposite of the expected result after the scene has loaded, so the check below
    // passes only if the event itself wrote the flag.
    MConstants::isPlayerWin = !c.win;  // whatever an earlier run left
    switch (c.event) {
        case Event::Finish:
            driveToFinish();
            break;
        case Event::Hits:
            // Five hits of 20 take the full 100 health to zero.
            for (int i = 0; i < 5; ++i) hud().doDamage();
            break;
        case Event::TimeOut:
            // The limit is 1 s; the extra 0.05 s makes sure the clock has passed it.
            runFor(1.05f);
            break;
        case Event::Survived:
            runFor(1.05f);
            break;
        case Event::Fall:
            moveVehicleTo(kFallZone);
            // A few frames let the zone notice the vehicle that was put inside it.
            frames(3);
            break;
    }
    EXPECT_EQ(MConstants::isPlayerWin, c.win);
    // A survived level also runs its clock out, but must not count as time over.
    EXPECT_EQ(MConstants::isTimeOver, c.timeOver);
    if (c.reviveOffered) {
        EXPECT_TRUE(offered());
        EXPECT_FALSE(over());
        EXPECT_FALSE(MConstants::isGameOver) << "the run is not over while the offer is open";
        // Time is slowed to a thousandth rather than stopped, so the clock keeps being called
        // while the offer is open; the offer has to withstand that.
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
        EXPECT_EQ(AudioListener::volume(), 0);
        runFor(2);  // the clock's later calls change nothing
        EXPECT_TRUE(offered());
        EXPECT_FALSE(over());
        return;
    }
    if (c.resultsAfter > 0) {
        // For a finish the results must not be there yet; they are looked for 4.05 s later.
        EXPECT_FALSE(over());
        runFor(c.resultsAfter + 0.05f);
    }
    EXPECT_TRUE(over());
    EXPECT_FALSE(offered());
    EXPECT_TRUE(MConstants::isGameOver);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(shown(c.win ? "WinUI" : "FailUI"));
    EXPECT_FALSE(shown(c.win ? "FailUI" : "WinUI"));
}

// An advert changes the outcome only for hits and for a clock that runs out. A fall ends the run
// even with one ready, and a won run goes to its results either way.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceRunEndTableTest,
    testing::Values(EndCase{"FinishNoAdvert", Event::Finish, false, false, true, false, 4},
                    EndCase{"FinishWithAdvert", Event::Finish, true, false, true, false, 4},
                    EndCase{"HitsNoAdvert", Event::Hits, false, false, false, false, 0},
                    EndCase{"HitsWithAdvert", Event::Hits, true, true, false, false, 0},
                    EndCase{"TimeOutNoAdvert", Event::TimeOut, false, false, false, true, 0},
                    EndCase{"TimeOutWithAdvert", Event::TimeOut, true, true, false, true, 0},
                    EndCase{"FallNoAdvert", Event::Fall, false, false, false, false, 0},
                    EndCase{"FallWithAdvert", Event::Fall, true, false, false, false, 0},
                    EndCase{"SurvivedNoAdvert", Event::Survived, false, false, true, false, 0},
                    EndCase{"SurvivedWithAdvert", Event::Survived, true, false, true, false, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RaceRunEndTest, HitsAndHealthKitsMoveTheBarWithinZeroToFull) {
    start({}, false);
    EXPECT_EQ(bar(), 1);
    // 100 - 4 × 20 = 80 lost would be wrong by one hit either way: four hits leave 20 and a fifth
    // would end the run.
    for (int i = 0; i < 4; ++i) hud().doDamage();
    EXPECT_FLOAT_EQ(health(), 20);
    EXPECT_FLOAT_EQ(bar(), 0.2f);
    EXPECT_FALSE(MConstants::isGameOver) << "four hits from full health leave 20";
    hud().AddHealth(70);
    EXPECT_FLOAT_EQ(health(), 90);
    // 90 + 30 would be 120; the sum is cut back to 100, and the bar to exactly full.
    hud().AddHealth(30);
    EXPECT_FLOAT_EQ(health(), 100) << "not 120";
    EXPECT_EQ(bar(), 1);
}

TEST_F(RaceRunEndTest, ACompletedRunFreezesTheVehicleAfterOneAndAHalfSeconds) {
    start({}, true);
    driveToFinish();
    auto* body = player()->getComponent<Rigidbody>();
    // The checks at 1.4 s and 1.55 s close in on the freeze at 1.5 s. The last 2.5 s bring the
    // total to 4.05 s, just past the results' delay of four seconds.
    runFor(1.4f);
    EXPECT_FALSE(body->isKinematic());
    runFor(0.15f);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(over());
    runFor(2.5f);
    EXPECT_TRUE(over());
}

// For 1.5 s after the finish the vehicle still rolls and can reach the fall zone, so the fall has
// to leave a run that is already won alone.
TEST_F(RaceRunEndTest, AFallAfterTheFinishLeavesTheRunWon) {
    start({}, true);
    driveToFinish();
    moveVehicleTo(kFallZone);  // rolled off the end of the track before the freeze
    frames(3);
    runFor(4.1f);
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_TRUE(shown("WinUI"));
    EXPECT_FALSE(offered()) << "a won run is never offered a revive";
}

// ---- revive ----

class RaceReviveTest : public RaceRunEndTest {
  protected:
    /// A timed level of `limit` seconds whose clock has run out, the revive offer open.
    static constexpr float kLimit = 5;
    void timeOut(float limit = kLimit) {
        start({.time = limit, .timed = true}, true);
        // Two hits leave 60 health, so a revive that restores 100 can be told from one that
        // changes nothing.
        hud().doDamage();
        hud().doDamage();
        runFor(limit + 0.05f);
        ASSERT_TRUE(offered());
        // Kept to check later that a revive does not move the vehicle.
        stoppedAt = player()->transform().position();
    }
    /// Runs frames until the house network's rewarded video has given its result.
    static void watchVideo() {
        // At most 3600 frames, so a video that never gives its result fails the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 60 * 60 && AdsManager::isRewardedVideoPending(); ++i) frames(1);
        ASSERT_FALSE(AdsManager::isRewardedVideoPending());
    }
    Vec3 stoppedAt;
};

// Accepting closes the offer and lets the game run on while the video plays; the revive itself
// comes with the video's result. The checks follow that order: after the click, during the video,
// after its end.
TEST_F(RaceReviveTest, AWatchedVideoRevivesWithFullHealthAndAFreshClock) {
    timeOut();
    click("YesRevive");
    EXPECT_FALSE(offered());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(AudioListener::volume(), 1);
    // Raised by the click and lowered again once the video has given its result.
    EXPECT_TRUE(AdsManager::isRevive);
    EXPECT_TRUE(AdsManager::isRewardedVideoPending());
    EXPECT_EQ(AdsMediation::interstitials, 0) << "a rewarded video, not an interstitial";

    // The limit has already run out and the clock is not reset until the video ends, so these
    // frames would reopen the offer if the pending video did not hold it back.
    frames(10);  // the run goes on at full speed while the video plays
    EXPECT_FALSE(offered()) << "the offer does not come back while its video plays";
    EXPECT_FALSE(over());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    watchVideo();

    EXPECT_FALSE(AdsManager::isRevive);
    EXPECT_FALSE(offered());
    EXPECT_FALSE(over());
    EXPECT_FALSE(MConstants::isGameOver);
    EXPECT_FALSE(MConstants::isTimeOver);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(health(), 100);
    EXPECT_EQ(bar(), 1);
    // Read right after the result, before more frames add to the clock.
    EXPECT_LT(Timer::Instance->drivenTime(), 0.05f) << "the clock starts over";
    frames(3);
    float driven = Timer::Instance->drivenTime();
    // The label must count down from the whole 5 s limit, less what the three frames have driven.
    EXPECT_EQ(label("timerLabel"), Timer::clockText(kLimit - driven)) << "the whole limit again";
    Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, stoppedAt.x, 0.1f) << "the vehicle stays where it stopped";
    EXPECT_NEAR(p.z, stoppedAt.z, 0.1f);

    runFor(kLimit + 0.1f);  // the fresh limit runs out again: a second offer
    // A revive may be offered more than once in a run.
    EXPECT_TRUE(offered());
}

TEST_F(RaceReviveTest, AVideoClosedEarlyEndsTheRunWithoutRevive) {
    timeOut();
    // Chosen before the click, which is what starts the video.
    HouseAdNetwork::setRewardedMode(engine::ads::RewardedMode::Close);
    click("YesRevive");
    watchVideo();
    EXPECT_TRUE(over());
    EXPECT_FALSE(offered());
    EXPECT_TRUE(MConstants::isGameOver);
    EXPECT_TRUE(shown("FailUI"));
    // 100 - 2 × 20 = 60: the health from before the offer, untouched.
    EXPECT_FLOAT_EQ(health(), 60) << "no revive";
}

// The fall opens the results while the video is still pending. The reward that arrives afterwards
// must find the run over and change nothing.
TEST_F(RaceReviveTest, AFallWhileTheVideoPlaysEndsTheRunForGood) {
    start({}, true);
    for (int i = 0; i < 5; ++i) hud().doDamage();
    ASSERT_TRUE(offered());
    click("YesRevive");
    frames(5);
    moveVehicleTo(kFallZone);  // still rolling when the run goes on under the video
    frames(3);
    EXPECT_TRUE(over());
    watchVideo();
    EXPECT_TRUE(over());
    EXPECT_TRUE(MConstants::isGameOver) << "the results are shown: no revive behind them";
    EXPECT_FALSE(AdsManager::isRevive);
    // A late revive would have set this back to 100.
    EXPECT_LE(health(), 0);
}

/// The finish reached while an accepted revive's video plays: whichever comes first, the video's
/// end or the finish's delayed end, the run ends in one results screen, paid and saved once.
struct FinishDuringVideoCase {
    const char* name;
    float videoSeconds;  ///< real seconds the video plays once loaded
    // Whether the player watches the video to its end or closes it early.
    engine::ads::RewardedMode mode;
    float resultsAfter;  ///< seconds from the finish to the results, about
};
void PrintTo(const FinishDuringVideoCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceFinishDuringVideoTest : public RaceReviveTest,
                                  public testing::WithParamInterface<FinishDuringVideoCase> {};

// Two things can open the results here, the finish's delayed end and the video's result. Whichever
// comes second must not open or pay them again.
TEST_P(RaceFinishDuringVideoTest, EndsInOneResultsScreenPaidOnce) {
    const FinishDuringVideoCase& c = GetParam();
    // The settings are copied, changed and handed back before the click, so the video that follows
    // is loaded with them.
    engine::ads::HouseAdConfig ads = HouseAdNetwork::config();
    ads.loadSeconds = 0.5f;
    ads.rewardedSeconds = c.videoSeconds;
    HouseAdNetwork::configure(ads);
    HouseAdNetwork::setRewardedMode(c.mode);
    timeOut();
    click("YesRevive");
    ASSERT_TRUE(AdsManager::isRewardedVideoPending());
    driveToFinish();
    ASSERT_TRUE(MConstants::isGameOver);
    // Taken after the finish but before the results open, as the gold is paid when they do.
    const int goldBefore = record().PlayerGold;

    // The results must open within 0.3 s either side of the expected time: for 4 s they are still
    // shut at 3.7 s and open at 4.3 s.
    runFor(c.resultsAfter - 0.3f);
    EXPECT_FALSE(over()) << "not before its time";
    runFor(0.6f);
    EXPECT_TRUE(over());
    EXPECT_TRUE(shown("WinUI"));
    runFor(10);  // the video, the delayed end and the clock have all had their say
    EXPECT_FALSE(AdsManager::isRewardedVideoPending());
    EXPECT_FALSE(offered());
    EXPECT_TRUE(over());
    auto lines = log::captured();
    // The log line stands for one payment; a second results screen would pay again and leave a
    // second line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Results:"); }),
              1)
        << "paid once";
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_GT(record().PlayerGold, goldBefore);
    // The file and its decoding are asserted one after the other, because both give an optional
    // that must not be read when empty.
    auto bytes = Storage::readFile(PlayerDataController::Instance->savePath());
    ASSERT_TRUE(bytes);
    auto savedRecord = decodeSave(*bytes);
    ASSERT_TRUE(savedRecord);
    EXPECT_EQ(*savedRecord, record()) << "saved once the rewards were paid";
}

// With 0.5 s of loading, a 1 s video ends at 1.5 s, before the finish's four seconds, and a 6 s
// video at 6.5 s, after them.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceFinishDuringVideoTest,
    testing::Values(
        // The video ends first (after 1.5 s): the finish's own end opens the results at 4 s.
        FinishDuringVideoCase{"VideoEndsFirst", 1, engine::ads::RewardedMode::Watch, 4},
        // The finish's end comes first and waits: the video's end opens the results.
        FinishDuringVideoCase{"DelayedEndWaitsForTheVideo", 6, engine::ads::RewardedMode::Watch,
                              6.5f},
        // Closed early, the video ends the run at once: the results show the win.
        FinishDuringVideoCase{"VideoClosedEarly", 6, engine::ads::RewardedMode::Close, 1.5f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RaceReviveTest, DecliningEndsTheRunAtOnce) {
    timeOut();
    click("NoRevive");
    EXPECT_TRUE(over());
    EXPECT_FALSE(offered());
    EXPECT_TRUE(MConstants::isGameOver);
    // Declining must not ask for a video.
    EXPECT_FALSE(AdsManager::isRewardedVideoPending());
}

// ---- the screens that hold the game still ----

struct HoldCase {
    const char* name;
    const char* button;  ///< the button that leaves the screen
    bool soundOn;
    bool paused;  ///< the pause screen, else the revive offer
};
void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceHoldTest : public RaceRunEndTest, public testing::WithParamInterface<HoldCase> {};

// Both screens hold the game in the same way, so one test covers them: open the screen, see time
// and sound held, leave by the row's button and see both given back.
TEST_P(RaceHoldTest, ScreensHoldTimeAndSoundAndGiveBothBackOnLeaving) {
    const HoldCase& c = GetParam();
    start({}, true);
    // Set after start(), which makes the record.
    record().isSoundOn = c.soundOn;
    frames(30);
    if (c.paused) {
        click("PauseGame");
        EXPECT_EQ(AdsMediation::interstitials, 1) << "asked for before the pause screen opens";
        EXPECT_TRUE(shown("PauseMenu"));
    } else {
        for (int i = 0; i < 5; ++i) hud().doDamage();
        EXPECT_TRUE(offered());
    }
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    EXPECT_EQ(AudioListener::volume(), 0);
    float driven = Timer::Instance->drivenTime();
    runFor(3);
    // Three seconds at a scale of 0.001 are 0.003 s of game time; the allowance of one fixed step
    // covers a step that falls due in that time.
    EXPECT_LE(Timer::Instance->drivenTime() - driven, Time::fixedDeltaTime())
        << "the clock all but stands still";

    click(c.button);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    // The volume goes back to the player's setting, not simply to full: with the sound off it must
    // stay 0.
    EXPECT_EQ(AudioListener::volume(), c.soundOn ? 1 : 0);
    EXPECT_FALSE(shown(c.paused ? "PauseMenu" : "reviveMenu"));
}

// Accepting the offer with the sound on is covered by the watched-video test above.
INSTANTIATE_TEST_SUITE_P(Table, RaceHoldTest,
                         testing::Values(HoldCase{"ResumeSoundOn", "Resume", true, true},
                                         HoldCase{"ResumeSoundOff", "Resume", false, true},
                                         HoldCase{"NoReviveSoundOn", "NoRevive", true, false},
                                         HoldCase{"NoReviveSoundOff", "NoRevive", false, false},
                                         HoldCase{"YesReviveSoundOff", "YesRevive", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RaceRunEndTest, PauseContinueOpensTheMenusOnTheGarage) {
    start({}, false);
    click("PauseGame");
    // The results screen has a Continue button as well, so the path names the pause menu's.
    click("PauseMenu/Panel/Continue");
    EXPECT_TRUE(shown("loading"));
    EXPECT_TRUE(MainMenuManager::isGoToGrage);
    // The pause slowed time down; leaving must restore it, or the menus would load into a held
    // game.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(AdsMediation::interstitials, 2) << "the pause's and the unflagged rewarded request";
    frames(1);
    EXPECT_EQ(SceneManager::activeScene().name(), "UIScene");
}

TEST_F(RaceRunEndTest, PauseRetryReloadsTheEnvironmentsSceneOrStaysForAnUnknownOne) {
    for (int environment : {1, 4}) {
        SCOPED_TRACE("environment " + std::to_string(environment));
        start({}, false);
        // Set after start(), which makes a new record on each round.
        record().CurrentEnvironment = environment;
        frames(30);
        ObjectId hudBefore = hud().objectId();
        int asked = AdsMediation::interstitials;
        click("PauseGame");
        click("PauseMenu/Panel/Retry");
        EXPECT_TRUE(shown("loading"));
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        // One request from opening the pause screen and one from Retry.
        EXPECT_EQ(AdsMediation::interstitials, asked + 2);
        frames(1);
        EXPECT_EQ(SceneManager::activeScene().name(), "Varnok_Levels");
        // The active scene has the same name in both rounds, so only the HUD's id can tell a
        // reload from staying.
        EXPECT_EQ(isAlive(hudBefore), environment == 4) << "a fresh level scene, or none";
        // start() makes the record and the ads again on the next round, so this round's are
        // removed first, with a frame for the removal to take effect.
        PlayerDataController::Instance->gameObject().destroy();
        AdsManager::instance->gameObject().destroy();
        frames(1);
    }
}

}  // namespace

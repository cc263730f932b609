// The race clock: the start sequence that lets it run, the time shown, the time-out, the star
// grade, and the results screen's time formatter.
#include <gmock/gmock.h>

#include "support/race_fixture.h"

using namespace engine;
using testing_support::LevelOptions;

namespace {

// One row of the grade table: the limit and the time driven, both in seconds, and the stars
// expected.
struct StarCase {
    float limit, driven;
    int stars;
};

TEST(RaceStars, ShareOfTheLimitLeftGivesOneToThreeStars) {
    // The grade follows (limit - driven) / limit. Driving 70 of 100 s leaves 0.30 and still earns
    // three stars, 85 of 100 leaves 0.15 and still earns two, 90 leaves 0.10 and earns one. The
    // rows with a limit of 60 repeat both edges at another scale. Overrunning the limit gives a
    // negative share and a zero limit gives no usable one; both end at one star.
    const StarCase table[] = {
        {100, 0, 3},   {100, 65, 3},  {100, 70, 3}, {100, 80, 2}, {100, 85, 2}, {100, 90, 1},
        {100, 100, 1}, {100, 130, 1}, {60, 42, 3},  {60, 51, 2},  {0, 0, 1},  // not a number
        {0, 5, 1},
    };
    for (const StarCase& c : table)
        EXPECT_EQ(Timer::starsFor(c.limit, c.driven), c.stars) << c.driven << " s of " << c.limit;
}

TEST(RaceClockText, WholeMinutesAndSecondsTruncated) {
    // Minutes do not roll over into hours: 3725 s is 62 minutes and 5 seconds. Two digits are the
    // least width, not the greatest, as 6000 s shows.
    const std::pair<float, const char*> table[] = {
        {0, "00 : 00"},     {0.99f, "00 : 00"}, {59.99f, "00 : 59"}, {60, "01 : 00"},
        {75.6f, "01 : 15"}, {3725, "62 : 05"},  {6000, "100 : 00"},
    };
    for (auto [seconds, text] : table) EXPECT_EQ(Timer::clockText(seconds), text) << seconds;
}

TEST(RaceFloatToTime, ThirteenKeysAndErrorForAnyOther) {
    struct Row {
        float t;
        const char* format;
        const char* text;
    };
    // 125.75 s is 2 minutes and 5.75 seconds. The fraction is cut, not rounded, so its tenths
    // digit is 7. Formats without a minutes part drop the two minutes altogether. The fractions
    // used here are exact in binary, which keeps float error out of the expected digits.
    const Row table[] = {
        {125.75f, "00.0", "05:7"},
        {125.75f, "#0.0", "5:7"},
        {125.75f, "00.00", "05:75"},
        {125.75f, "00.000", "05:750"},
        {125.75f, "#00.000", "05:750"},
        {125.75f, "#0:00", "2:05"},
        {125.75f, "#00:00", "02:05"},
        {125.75f, "0:00.0", "2:05.7"},
        {125.75f, "#0:00.0", "2:05.7"},
        {125.75f, "0:00.00", "2:05.75"},
        {125.75f, "#0:00.00", "2:05.75"},
        {125.75f, "0:00.000", "2:05.750"},
        {125.75f, "#0:00.000", "2:05.750"},
        {65.5f, "00.0", "05:5"},  // seconds and tenths joined by a colon
        {0, "#0:00", "0:00"},
        {0, "#00:00", "00:00"},
        {0.125f, "00.000", "00:125"},
        {3725.5f, "#0:00", "62:05"},
        {3725.5f, "#00.000", "05:500"},  // only seconds within the minute
        {125.75f, "", "error"},
        {125.75f, "0:00", "error"},
        {125.75f, "mm:ss", "error"},
    };
    for (const Row& r : table) {
        // FloatToTime takes a pointer to a string, so the literal needs a named copy; a null
        // pointer is answered with the same error text as an unknown format.
        std::string format = r.format;
        EXPECT_EQ(GameOverMenuManager::FloatToTime(r.t, &format), r.text) << r.t << " " << r.format;
    }
    EXPECT_EQ(GameOverMenuManager::FloatToTime(1, nullptr), "error");
}

class RaceClockTest : public testing_support::RaceTest {
  protected:
    static std::string clock() { return label("timerLabel"); }
    static float driven() { return Timer::Instance->drivenTime(); }
};

// One kind of run. The mode and timed are the set-up, while countsDown is the expected outcome: it
// is true just for a timed level in level mode.
struct ClockCase {
    const char* name;
    MConstants::GAME_MODES mode;
    bool timed;
    bool countsDown;
};
// GoogleTest finds this overload through the type's own namespace and prints the case name on a
// failure instead of raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceClockTableTest : public RaceClockTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(RaceClockTableTest, ShowsTheLimitAtStartThenTimeLeftOrTimeDriven) {
    const ClockCase& c = GetParam();
    MConstants::CurrentGameMode = c.mode;
    loadLevelScene({LevelOptions{.time = 3, .timed = c.timed}});
    // One step has already been taken off the limit of 3 s, and the text truncates, so a little
    // under three seconds reads as two.
    EXPECT_EQ(clock(), "00 : 02") << "the limit less the first frame's step";
    for (int second = 1; second <= 5; ++second) {
        runFor(1);
        // The expected text comes from the clock's own driven time and not from the loop count, so
        // small drift in the frame steps cannot upset it. The last step may carry the driven time
        // just past the limit, hence the clamp at zero.
        float shown = c.countsDown ? std::max(3 - driven(), 0.0f) : driven();
        EXPECT_EQ(clock(), Timer::clockText(shown)) << second;
    }
    // Five seconds are played in every case, but the counting-down clock stops when its 3 s are
    // used up.
    EXPECT_NEAR(driven(), c.countsDown ? 3 : 5, 0.03f);
    EXPECT_EQ(MConstants::isGameOver, c.countsDown) << "only a timed level in level mode runs out";
    EXPECT_EQ(MConstants::isTimeOver, c.countsDown);
    if (c.countsDown) {
        EXPECT_EQ(clock(), "00 : 00") << "the step that runs out shows zero";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RaceClockTableTest,
    testing::Values(ClockCase{"TimedLevel", MConstants::GAME_MODES::LEVEL, true, true},
                    ClockCase{"UntimedLevel", MConstants::GAME_MODES::LEVEL, false, false},
                    ClockCase{"TimedInFreeMode", MConstants::GAME_MODES::FREE, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RaceClockTest, ALevelWithoutBriefingStartsBeforeTheFirstFrame) {
    // Set to the opposite of what is expected, so that the check below proves that loading the
    // level started the run.
    MConstants::isGameStarted = false;
    loadLevelScene({LevelOptions{}});
    EXPECT_TRUE(MConstants::isGameStarted);
    EXPECT_FALSE(shown("MissionInfo"));
    for (GameObject* text : screens.start->TextArray) EXPECT_FALSE(text->activeSelf());
    EXPECT_FALSE(shown("blackImage"));
    EXPECT_TRUE(screens.controls->enabled());
    EXPECT_TRUE(shown("accelerate"));
}

TEST_F(RaceClockTest, ABriefingHoldsTheClockAndTheControlsUntilStartIsPressed) {
    MConstants::isGameStarted = true;  // left by an earlier run
    loadLevelScene({LevelOptions{.story = true}});
    EXPECT_FALSE(MConstants::isGameStarted);
    EXPECT_TRUE(shown("MissionInfo"));
    EXPECT_TRUE(shown("StoryCamera"));
    EXPECT_FALSE(screens.controls->enabled());
    EXPECT_FALSE(shown("accelerate"));
    runFor(3);
    // The tolerance leaves room for about one step; three seconds of running time would be far
    // outside it.
    EXPECT_NEAR(driven(), 0, 0.02f) << "the clock stands still";

    click("StartGame");
    EXPECT_TRUE(MConstants::isGameStarted);
    EXPECT_FALSE(shown("MissionInfo"));
    EXPECT_FALSE(shown("StoryCamera"));
    EXPECT_TRUE(screens.controls->enabled());
    EXPECT_TRUE(shown("accelerate"));
    EXPECT_FALSE(shown("blackImage"));
    runFor(1);
    EXPECT_NEAR(driven(), 1, 0.05f);
}

TEST_F(RaceClockTest, TheGradeOfAFinishedRunCountsTheTimeDrivenAgainstTheLimit) {
    struct Row {
        float limit, drive;
        int stars;
    };
    // With a limit of 10 s the three drives leave about 0.5, 0.25 and 0.1 of it. The first two lie
    // well inside the bands for three and two stars, so the few frames that reaching the finish
    // takes do not change the grade.
    for (Row r : {Row{10, 5, 3}, Row{10, 7.5f, 2}, Row{10, 9, 1}}) {
        SCOPED_TRACE(r.drive);
        loadLevelScene({LevelOptions{.time = r.limit}});
        runFor(r.drive - 0.2f);  // touching the chain takes a few frames more
        driveToFinish();
        EXPECT_EQ(Timer::Instance->getStars(), r.stars);
        // Taken right after the finish and compared exactly two seconds later, so even one more
        // step counted would show.
        float atFinish = driven();
        runFor(2);
        EXPECT_EQ(driven(), atFinish) << "the clock stops with the run";
    }
}

}  // namespace

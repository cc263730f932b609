// A run's records in the level scene: the split at each checkpoint with its difference to the
// best run, the best time and the ghost kept for a won run only, the ghost that replays it, and
// the speedometer and the map of the HUD.
#include <gmock/gmock.h>

#include "effects/looks.h"
#include "platform/render/components.h"
#include "race/BestTimeResults.h"
#include "race/CircuitPath.h"
#include "race/GhostPlayer.h"
#include "race/Minimap.h"
#include "race/SplitTimes.h"
#include "scenes/race_hud_extras.h"
#include "state/BestTimes.h"
#include "state/GhostFiles.h"
#include "support/race_fixture.h"

using namespace engine;
using testing_support::LevelOptions;

namespace {

// Runs whole levels against the real stores for best times and ghosts. Every play() loads the
// level afresh, but what earlier runs stored stays, so the order of runs within a test matters.
class RaceRecordsTest : public testing_support::RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        makeRecord();
        // The key under which the run's best time and ghost are stored; the tests look both up by
        // this same text.
        screenOptions.extras.recordKey = "level_01";
        for (int v = 1; v <= 5; ++v) screenOptions.extras.ghostLooks.push_back(scenes::ghostCar(v));
    }
    // The limit of 100 s is far above any run driven here, so no run ends by time-out.
    void play() {
        MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
        MConstants::CurrentLevelNumber = 1;
        loadLevelScene({LevelOptions{.time = 100, .checkpoints = 3}});
    }
    /// Drives the level with `gap` seconds before each of its three checkpoints, and waits for
    /// the results.
    void race(float gap) {
        play();
        // The third checkpoint is the finish, so touching it wins the run.
        for (int n = 1; n <= 3; ++n) {
            runFor(gap);
            touch(n);
        }
        // The results come up some time after the finish. A failed check here leaves just this
        // helper, and the calling test goes on.
        runFor(4.1f);
        ASSERT_TRUE(shown("WinUI"));
    }
    static SplitTimes& splits() { return *SplitTimes::instance; }
    static GhostPlayer& ghostPlayer() {
        return *SceneManager::activeScene().findObjectOfType<GhostPlayer>();
    }
};

TEST_F(RaceRecordsTest, EachCheckpointShowsItsSplitForTwoSecondsAgainstTheBestRun) {
    struct Row {
        const char* run;
        float gap;  ///< seconds before each checkpoint
        bool newBest;
        Color difference;  ///< of every split; clear when there is no best to compare with
        const char* best;  ///< what the results say under the time
    };
    const Color green = Color::hex(0x43d17a), red = Color::hex(0xff5a4e);
    int32_t bestMs = 0;
    // The order of the rows is essential, because each run is compared with the best one stored so
    // far. The first has nothing to compare with, the slower one leaves the first run's record
    // standing, and the faster one is measured against the first run, not the slower. With the 2.1
    // s spent on the popup they last about 5.1, 6.6 and 4.2 s.
    for (const Row& row : {Row{"first", 1.0f, true, Color::clear(), "NEW BEST!"},
                           Row{"slower", 1.5f, false, red, "BEST "},
                           Row{"faster", 0.7f, true, green, "NEW BEST! -"}}) {
        SCOPED_TRACE(row.run);
        play();
        for (int n = 1; n <= 3; ++n) {
            runFor(row.gap);
            touch(n);
            ASSERT_EQ(splits().splits().size(), static_cast<size_t>(n));
            const SplitTimes::Split& s = splits().splits().back();
            EXPECT_EQ(s.name, n == 3 ? "FINISH" : "CP " + std::to_string(n));
            // Splits are times since the start and not per section, so each has to be greater than
            // the one before.
            EXPECT_GT(s.ms, n == 1 ? 0 : splits().splits()[n - 2].ms);
            EXPECT_TRUE(shown("SplitPopup"));
            EXPECT_EQ(label("SplitName"), s.name);
            EXPECT_EQ(label("SplitTime"), BestTimes::format(s.ms));
            EXPECT_EQ(shown("SplitDifference"), row.difference != Color::clear());
            if (row.difference != Color::clear()) {
                auto* d = findByName("SplitDifference")->getComponent<ui::Label>();
                EXPECT_EQ(d->color, row.difference);
                EXPECT_EQ(d->text, BestTimes::formatDifference(*splits().difference(n - 1)));
            }
            // Looked at after the first checkpoint only. The wait runs on the race clock, but it
            // is the same in every row, so the runs keep their ranking.
            if (n == 1) {
                runFor(1.9f);
                EXPECT_TRUE(shown("SplitPopup")) << "for two seconds";
                runFor(0.2f);
                EXPECT_FALSE(shown("SplitPopup"));
            }
        }
        runFor(4.1f);
        ASSERT_TRUE(shown("WinUI"));
        const int32_t ms = splits().runTimeMs();
        // More than four seconds have passed since the finish, so equality shows that the run time
        // stood still.
        EXPECT_EQ(splits().splits().back().ms, ms) << "the clock stops at the finish";
        EXPECT_EQ(label("timeText"), BestTimes::format(ms));
        EXPECT_THAT(label("bestText"), testing::StartsWith(row.best));
        EXPECT_EQ(label("Splits/Split3/Name"), "FINISH");
        EXPECT_EQ(label("Splits/Split3/Time"), BestTimes::format(splits().splits()[2].ms));
        EXPECT_FALSE(shown("Splits/Split4"));

        // Changes on a new best alone, so after the slower run the checks below still expect the
        // first run's time.
        if (row.newBest) bestMs = ms;
        const BestRun* best = BestTimes::find("level_01");
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->timeMs, bestMs);
        std::optional<GhostRun> ghost = GhostFiles::load("level_01");
        ASSERT_TRUE(ghost);
        EXPECT_EQ(ghost->timeMs, bestMs) << "the ghost is the best run's";
        EXPECT_EQ(ghost->splitsMs, best->splitsMs);
        // One sample every 20 ms and one for the start: a run of 5100 ms gives 5100 / 20 + 1 = 256
        // samples.
        EXPECT_EQ(ghost->samples.size(), static_cast<size_t>(bestMs / 20 + 1))
            << "the start and every step of the run";
    }
}

TEST_F(RaceRecordsTest, OnlyAWonRunKeepsABestTimeOrAGhost) {
    play();
    touch(1);
    runFor(1);
    // Ends the run as a lost one by hand. A checkpoint has been passed by then, so there is a
    // split that could wrongly be kept.
    MConstants::isPlayerWin = false;
    hud().GameOverByNoRevive();
    ASSERT_TRUE(shown("FailUI"));
    EXPECT_FALSE(shown("RunTime"));
    EXPECT_FALSE(shown("bestText")) << "no best yet";
    EXPECT_EQ(BestTimes::find("level_01"), nullptr);
    EXPECT_FALSE(Storage::fileExists(GhostFiles::pathOf("level_01")));

    race(1);
    // A copy and not the pointer that find() returns, so the last check compares the record before
    // the lost run with the one after it.
    const BestRun best = *BestTimes::find("level_01");
    play();
    touch(1);
    MConstants::isPlayerWin = false;
    hud().GameOverByNoRevive();
    ASSERT_TRUE(shown("FailUI"));
    EXPECT_TRUE(shown("RunTime")) << "the time to beat";
    EXPECT_EQ(label("RunTime/Caption"), "BEST");
    // After a lost run the time shown is the stored best, not the time just driven.
    EXPECT_EQ(label("timeText"), BestTimes::format(best.timeMs));
    EXPECT_FALSE(shown("bestText"));
    EXPECT_EQ(*BestTimes::find("level_01"), best);
}

TEST_F(RaceRecordsTest, TheGhostIsASeeThroughLookOnTheBestRunsPathThatTouchesNothing) {
    race(1);
    // Loaded before the next run begins, as the reference for every position checked below.
    const GhostRun recorded = *GhostFiles::load("level_01");
    play();
    GameObject* ghost = ghostPlayer().vehicle();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->transform().position(), recorded.position(0)) << "waiting on the start";
    int renderers = 0;
    // Walks the whole tree, since one collider on a child would be enough to push the player or
    // trip a checkpoint. Renderers have to be see-through, and every other component has to be
    // off.
    ghost->forEachInTree([&](GameObject& o) {
        for (const auto& c : o.components()) {
            EXPECT_EQ(dynamic_cast<Collider*>(c.get()), nullptr) << o.name();
            EXPECT_EQ(dynamic_cast<Rigidbody*>(c.get()), nullptr) << o.name();
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
                ++renderers;
                EXPECT_TRUE(r->material.desc().transparent) << o.name();
                EXPECT_LE(r->material.desc().color.a, GhostPlayer::kAlpha) << o.name();
            } else {
                EXPECT_FALSE(c->enabled()) << o.name() << ": lights, sounds and smoke are off";
            }
        }
    });
    EXPECT_GE(renderers, 5) << "the body and four wheels";
    EXPECT_FALSE(ghostPlayer().drawn()) << "not drawn over the player's car at the start";

    // k steps into the run it is where the best run was k steps in, the checkpoints' jumps
    // included; it sits in no checkpoint's way: the player's run goes on as if it were not there.
    auto steps = [] { return static_cast<size_t>(splits().runTimeMs() / 20); };
    bool drawn = false;
    // Each frame lasts one fixed step, so the ghost and the run clock advance together and the
    // step count is the index of the sample. The loop stops on the last sample: with 256 samples
    // that is step 255, and the next frame takes the ghost away.
    while (steps() + 1 < recorded.samples.size()) {
        Runtime::frame(Time::kFixedDeltaTime);
        ASSERT_EQ(ghost->transform().position(), recorded.position(steps())) << steps();
        const float apart =
            distance(ghost->transform().position(), player()->transform().position());
        // Beyond 5 units the ghost must be drawn and below 4 it must not be. Between the two
        // nothing is asserted, so the exact switching point is left open.
        if (apart > 5 || apart < 4) EXPECT_EQ(ghostPlayer().drawn(), apart > 5) << apart;
        drawn = drawn || ghostPlayer().drawn();
    }
    EXPECT_TRUE(drawn) << "drawn once it drove away";
    // The player's car has not moved, so any split here would have come from the ghost driving
    // through a checkpoint.
    EXPECT_EQ(splits().splits().size(), 0u) << "the ghost passed no checkpoint";
    Runtime::frame(Time::kFixedDeltaTime);
    EXPECT_EQ(ghostPlayer().vehicle(), nullptr) << "gone at the end of its run";

    // The setting is changed before the level is loaded and takes effect with that load. It is
    // switched back afterwards, and the last load shows that the ghost returns.
    GhostPlayer::setGhostShown(false);
    play();
    EXPECT_EQ(ghostPlayer().vehicle(), nullptr) << "the setting hides it";
    GhostPlayer::setGhostShown(true);
    play();
    EXPECT_NE(ghostPlayer().vehicle(), nullptr);
}

TEST_F(RaceRecordsTest, AGhostFasterThanTheBestTimeGivesItsTimeBack) {
    // The game stopped after writing a new best run's ghost and before its best time.
    race(1);
    GhostRun faster = *GhostFiles::load("level_01");
    // Makes the ghost half a second better than the stored best, the state that an interrupted
    // save leaves. Loading the level has to bring the best time and its splits into line with the
    // ghost.
    faster.timeMs -= 500;
    ASSERT_TRUE(GhostFiles::save(faster));
    play();
    EXPECT_EQ(BestTimes::find("level_01")->timeMs, faster.timeMs);
    EXPECT_EQ(BestTimes::find("level_01")->splitsMs, faster.splitsMs);
}

TEST_F(RaceRecordsTest, TheSpeedometerReadsKilometresPerHourAndTheMapPlacesThePlayer) {
    // A rectangle 100 wide and 300 long around (0, 0, 100). The first corner is added again at the
    // end to close the loop.
    auto circuit = std::make_shared<CircuitPath>();
    for (Vec3 p : {Vec3{-50, 0, -50}, Vec3{50, 0, -50}, Vec3{50, 0, 250}, Vec3{-50, 0, 250}})
        circuit->add({p, Quat::identity()});
    circuit->add({{-50, 0, -50}, Quat::identity()});
    screenOptions.extras.circuit = circuit;
    play();
    auto* body = player()->getComponent<Rigidbody>();
    // 20 metres per second times 3.6 is 72 kilometres per hour.
    body->setVelocity({0, 0, 20});
    frames(1);
    EXPECT_EQ(label("SpeedText"), "72");
    auto* dial = findByName("Dial")->getComponent<ui::Shapes>();
    ASSERT_EQ(dial->lines.size(), 2u);
    EXPECT_GT(dial->lines[1].points.size(), 1u) << "the arc filled to the speed";

    auto& map = *findByName("Minimap")->getComponent<Minimap>();
    // The circuit fills the square map's height, north up, centred.
    EXPECT_NEAR(map.toMap({0, 0, 100}).x, 0.5f, 1e-4f);
    EXPECT_NEAR(map.toMap({0, 0, 100}).y, 0.5f, 1e-4f);
    // Map y grows downwards, so the northern point, with the greater z, has the smaller y.
    EXPECT_LT(map.toMap({0, 0, 250}).y, map.toMap({0, 0, -50}).y);
    EXPECT_LT(map.toMap({-50, 0, 0}).x, map.toMap({50, 0, 0}).x);
    auto* view = findByName("MapView")->getComponent<ui::Shapes>();
    ASSERT_FALSE(view->dots.empty());
    const Vec2 you = map.toMap(player()->transform().position());
    // Exact equality is fair here, because both sides come from the same toMap calculation on the
    // same position.
    EXPECT_EQ(view->dots.back().at.x, you.x) << "the player, drawn last";
    EXPECT_EQ(view->dots.back().at.y, you.y);
    const Vec2 next =
        map.toMap(CheckPointController::instance->targetCheckPoint->transform().position());
    EXPECT_EQ(view->dots.front().at.x, next.x) << "the checkpoint to aim for";

    moveVehicleTo({900, -300, 0});  // off the map: kept at its edge
    frames(1);
    // The dot stops a little inside the border, at 1 - 6 / 190, about 0.968, instead of leaving
    // the map.
    EXPECT_NEAR(view->dots.back().at.x, 1 - 6.0f / 190, 1e-4f);

    // Set before the load, because the level's HUD is built then. It is a global switch, so it has
    // to be cleared again for the tests that follow.
    effects::setPhotoMode(true);
    play();
    EXPECT_EQ(findByName("Speedometer", true), nullptr) << "photo mode shows neither";
    EXPECT_EQ(findByName("Minimap", true), nullptr);
    effects::setPhotoMode(false);
}

}  // namespace

// The game's own level 1 driven by the autopilot, three times: the first run keeps a best time
// and a ghost of a few kilobytes a minute, a slower second run keeps them as they are, and in
// a third run like the first the ghost is wherever the car is, step for step.
#include <gtest/gtest.h>

#include "platform/core/storage.h"
#include "platform/ui/widgets.h"
#include "race/Autopilot.h"
#include "race/GhostPlayer.h"
#include "race/SplitTimes.h"
#include "state/BestTimes.h"
#include "state/GhostFiles.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "support/level_scene_fixture.h"

namespace {

using namespace engine;

class AutopilotGhost : public testing_support::LevelSceneTest {
  protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        Autopilot::enabled = true;
    }

    static bool shown(const char* name) {
        GameObject* o = findByName(name, true);
        return o && o->activeInHierarchy();
    }
    static std::string text(const char* name) {
        GameObject* o = findByName(name, true);
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "";
    }
    static GameObject& car() { return *findWithTag("Player"); }

    /// Runs level 1 to its results, one physics step a frame; `each` runs after every step of
    /// the run. With `standFor`, the autopilot waits that many steps after the start.
    template <class Each>
    void drive(int standFor, Each each) {
        MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
        MConstants::CurrentLevelNumber = 1;
        loadLevelScene();
        Autopilot* pilot = findObjectOfType<Autopilot>();
        ASSERT_NE(pilot, nullptr);
        int running = 0;
        for (int i = 0; i < 120 * 50 && !shown("WinUI") && !shown("FailUI"); ++i) {
            pilot->setEnabled(!MConstants::isGameStarted || running >= standFor);
            Runtime::frame(Time::kFixedDeltaTime);
            if (MConstants::isGameStarted && !MConstants::isGameOver) {
                ++running;
                each();
            }
        }
        ASSERT_TRUE(shown("WinUI"));
    }
    void drive(int standFor = 0) {
        drive(standFor, [] {});
    }
};

TEST_F(AutopilotGhost, TheBestRunKeepsItsGhostAndTheGhostDrivesWhereTheCarDrove) {
    drive();
    const BestRun* best = BestTimes::find("level_01");
    ASSERT_NE(best, nullptr);
    const BestRun first = *best;
    EXPECT_EQ(first.timeMs, SplitTimes::instance->runTimeMs());
    EXPECT_EQ(first.splitsMs.size(), 4u) << "three checkpoints and the finish";
    EXPECT_EQ(first.vehicle, 1);
    EXPECT_TRUE(text("bestText").starts_with("NEW BEST!"));
    std::optional<GhostRun> ghost = GhostFiles::load("level_01");
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->timeMs, first.timeMs);
    auto bytes = Storage::readFile(GhostFiles::pathOf("level_01"));
    ASSERT_TRUE(bytes);
    const double kbPerMinute = bytes->size() / 1024.0 / (first.timeMs / 60000.0);
    EXPECT_LT(kbPerMinute, 8) << "a ghost takes a few kilobytes a minute";
    const auto savedRecord = Storage::readFile(PlayerDataController::Instance->savePath());

    // A second run a second slower keeps the first one's best time and ghost.
    drive(50);
    EXPECT_GT(SplitTimes::instance->runTimeMs(), first.timeMs);
    EXPECT_EQ(*BestTimes::find("level_01"), first);
    EXPECT_EQ(text("bestText"), "BEST " + BestTimes::format(first.timeMs));
    EXPECT_EQ(Storage::readFile(GhostFiles::pathOf("level_01")).value(), *bytes);

    // Driven as the first, the car meets its ghost at every step: the ghost shows the car's
    // own pose as the file keeps it.
    int compared = 0;
    drive(0, [&] {
        GhostPlayer* player = findObjectOfType<GhostPlayer>();
        GameObject* g = player ? player->vehicle() : nullptr;
        if (!g) return;
        const Transform& t = car().transform();
        const GhostSample kept = GhostRun::quantise(t.position(), t.rotation());
        ASSERT_EQ(g->transform().position(), GhostRun::positionOf(kept)) << "step " << compared;
        ASSERT_LT(angleBetween(g->transform().rotation(), t.rotation()), 0.1f) << compared;
        ++compared;
    });
    // From the start (before the first step) to the step before the finish's.
    EXPECT_EQ(compared * 20, first.timeMs) << "every step of the run";
}

}  // namespace

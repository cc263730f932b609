// The two track scenes, loaded headless as the game loads them: the AI cars lap the circuit,
// the lap race ends in a win only in first place, the guard blows up a crossing that skipped
// the checker, resets never count a lap twice, and the keys drive the car and the bike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"
#include "race/GhostPlayer.h"
#include "race/SplitTimes.h"
#include "scenes/scenes.h"
#include "state/BestTimes.h"
#include "support/race_fixture.h"

using namespace engine;

namespace {

constexpr float kTrackHeight = 30;  // metres: the road of both circuits

class TrackScenes : public testing_support::RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        Input::setSource(&keys);
        Runtime::setInputHook([](float dt) { Input::beginFrame(dt); });
    }

    void load(const char* name) {
        scenes::registerAll();
        Runtime::loadSceneNow(name);
        frames(2);  // the spawner places the player's vehicle at start
    }
    /// Runs `seconds` of game time in 60 Hz frames.
    static void run(float seconds) { frames(static_cast<int>(seconds * 60)); }

    static std::vector<AICar*> opponents() {
        return SceneManager::activeScene().findObjectsOfType<AICar>();
    }
    static GameObject& player() {
        GameObject* p = findWithTag("Player");
        EXPECT_NE(p, nullptr);
        return *p;
    }
    static Vec3 at(const char* name) { return findByName(name, true)->transform().position(); }
    /// Puts the player on a trigger of the finish (or anywhere else) for a few physics steps.
    void visit(const char* name) {
        moveVehicleTo(at(name));
        frames(3);
    }
    /// One valid crossing, as a car driving forward meets the finish: checker, guard, line.
    void crossValidly() {
        visit("FinishChecker");
        visit("FinishLineGuard");
        visit("FinishLine");
        visit("ResetPoint1");
    }
    static LevelsManager& levels() { return *LevelsManager::instance; }

    ScriptedInputSource keys;
};

TEST_F(TrackScenes, AiCarsLapTheCircuitAndNobodyFallsOff) {
    load("Race_Track_01");
    std::vector<AICar*> ai = opponents();
    ASSERT_EQ(ai.size(), 3u);
    int police = 0;
    for (AICar* car : ai) police += car->transform().find("Siren") ? 1 : 0;
    EXPECT_EQ(police, 1) << "one of the rivals is a police car";

    run(35);
    for (AICar* car : ai)
        EXPECT_GE(car->lapCounter, 2) << car->gameObject().name() << " lapped once";
    run(35);  // two laps are the race: each car then stops past the line
    EXPECT_EQ(levels().totalVehicleReachedBeforePlayer, 3);
    for (AICar* car : ai) {
        EXPECT_EQ(car->lapCounter, 3) << car->gameObject().name();
        EXPECT_TRUE(car->brakeZone) << car->gameObject().name();
        EXPECT_LT(car->car()->speed(), 3.0f) << car->gameObject().name() << " has stopped";
        EXPECT_GT(car->transform().position().y, kTrackHeight - 3) << car->gameObject().name();
        EXPECT_GT(car->transform().up().y, 0.8f) << car->gameObject().name() << " on its wheels";
    }
    EXPECT_GT(player().transform().position().y, kTrackHeight - 3);
    EXPECT_FALSE(MConstants::isGameOver) << "nothing entered the fall zone";
    EXPECT_EQ(levels().PlayerLaps, 0) << "the parked player counted no lap";
}

TEST_F(TrackScenes, RivalsGoFasterWithThePlayersRank) {
    makeRecord();
    frames(1);
    record().Rank = 3;
    load("Race_Track_01");
    std::vector<float> speeds;
    for (AICar* car : opponents()) speeds.push_back(car->topSpeed);
    std::sort(speeds.begin(), speeds.end());
    ASSERT_EQ(speeds.size(), 3u);
    // 96, 100 and 104 km/h raised by a tenth per rank point.
    EXPECT_NEAR(speeds[0], 96 * 1.3f, 0.01f);
    EXPECT_NEAR(speeds[1], 100 * 1.3f, 0.01f);
    EXPECT_NEAR(speeds[2], 104 * 1.3f, 0.01f);
}

// Rank raises the rivals' top speed by a tenth per rank point, to at most 200 km/h, and ranks
// come with experience. At any rank the rivals must still drive clean laps (faster cars brake
// earlier for the corners and take them at their own grip), and stay about as quick round the
// circuit as at rank 0, so that the race stays the one that can be won there.
TEST_F(TrackScenes, AtAnyRankTheRivalsDriveCleanLapsOnlyALittleFaster) {
    std::vector<float> rankZero;
    for (int rank : {0, 4, 12}) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        makeRecord();
        frames(1);
        record().Rank = rank;
        load("Race_Track_01");
        std::vector<AICar*> ai = opponents();
        ASSERT_EQ(ai.size(), 3u);
        std::vector<float> finished(3, 0.0f);
        for (int frame = 0; frame < 80 * 60; ++frame) {
            frames(1);
            for (size_t i = 0; i < ai.size(); ++i)
                if (finished[i] == 0 && ai[i]->lapCounter >= 3) finished[i] = Time::time();
        }
        for (size_t i = 0; i < ai.size(); ++i) {
            EXPECT_GT(finished[i], 0.0f) << ai[i]->gameObject().name() << " finished both laps";
            EXPECT_GT(ai[i]->transform().position().y, kTrackHeight - 3)
                << ai[i]->gameObject().name() << " stayed on the road";
        }
        if (rank == 0) rankZero = finished;
        for (size_t i = 0; i < ai.size() && rank > 0; ++i)
            EXPECT_GT(finished[i], 0.9f * rankZero[i]) << ai[i]->gameObject().name();
        EXPECT_FALSE(MConstants::isGameOver) << "nothing entered the fall zone";
        Runtime::resetForTest();
    }
}

TEST_F(TrackScenes, LapRaceIsWonOnlyInFirstPlace) {
    struct Row {
        int finishedBefore;  // AI cars over the line before the player
        bool win;
    };
    for (Row row : {Row{0, true}, Row{1, false}, Row{3, false}}) {
        SCOPED_TRACE("AI cars finished before the player: " + std::to_string(row.finishedBefore));
        MConstants::isPlayerWin = !row.win;  // whatever an earlier run left behind
        load("Race_Track_01");
        // AI cars finish by crossing the line twice (their count starts at 1).
        std::vector<AICar*> ai = opponents();
        for (int i = 0; i < row.finishedBefore; ++i) {
            GameObject& car = ai[static_cast<size_t>(i)]->gameObject();
            for (int crossing = 0; crossing < 2; ++crossing) {
                car.transform().setPosition(at("FinishLine") + Vec3{0, 0, -6});
                frames(3);
                car.transform().setPosition(at("FinishLine"));
                frames(3);
            }
            EXPECT_TRUE(ai[static_cast<size_t>(i)]->brakeZone) << "a finished car stops";
        }
        for (int crossing = 1; crossing <= 3; ++crossing) {
            crossValidly();
            EXPECT_EQ(levels().PlayerLaps, crossing);
            EXPECT_EQ(MConstants::isGameOver, crossing == 3);
        }
        EXPECT_EQ(levels().PlayerPosition, row.finishedBefore + 1);
        EXPECT_EQ(MConstants::isPlayerWin, row.win);
        EXPECT_TRUE(shown("gameOverMenu"));
        EXPECT_EQ(shown("WinUI"), row.win);
        EXPECT_EQ(shown("FailUI"), !row.win);
        EXPECT_FALSE(findByName("Crate1", true)->transform().parent() == nullptr)
            << "valid crossings blow nothing up";
        Runtime::resetForTest();
    }
}

TEST_F(TrackScenes, CrossingWithoutTheCheckerBlowsUpAndEndsTheRun) {
    load("Race_Track_01");
    Vec3 crate = at("Crate4");  // on the lower row's middle, under the top crate
    visit("FinishLineGuard");
    EXPECT_EQ(levels().PlayerLaps, 0) << "an invalid crossing counts no lap";
    EXPECT_FALSE(MConstants::isPlayerWin);
    EXPECT_TRUE(shown("Fireball"));
    EXPECT_FALSE(shown("FinishBanner"));
    run(1);
    EXPECT_GT(at("Crate4").y, crate.y + 1) << "the crates are thrown up";
    EXPECT_EQ(findByName("Crate4", true)->transform().parent(), nullptr);
    EXPECT_FALSE(shown("gameOverMenu"));
    run(4.2f);
    EXPECT_TRUE(shown("gameOverMenu")) << "the run ends five seconds after the blast";
    EXPECT_TRUE(shown("FailUI"));
}

TEST_F(TrackScenes, ResetAfterTheLineNeverCountsALapAgain) {
    load("Race_Track_01");
    VehicleSpawner& spawner = *VehicleSpawner::instance;
    spawner.ResetCar();
    frames(2);
    EXPECT_LT(distance(player().transform().position(), at("StartPoint")), 0.5f)
        << "before the first crossing a reset goes back to the grid";
    crossValidly();
    ASSERT_EQ(levels().PlayerLaps, 1);
    moveVehicleTo(at("FinishLine") + Vec3{0, 0, 2});
    spawner.ResetCar();
    frames(2);
    EXPECT_LT(distance(player().transform().position(), at("ResetPoint1")), 0.5f);
    run(1);
    EXPECT_EQ(levels().PlayerLaps, 1);
    EXPECT_FALSE(shown("Fireball"));
}

TEST_F(TrackScenes, RetryReplaysTheTrackFromTheResultsAndThePauseScreen) {
    for (const char* screen : {"gameOverMenu", "PauseMenu"}) {
        SCOPED_TRACE(screen);
        load("Race_Track_01");
        if (std::string(screen) == "gameOverMenu") {
            for (int crossing = 0; crossing < 3; ++crossing) crossValidly();
            ASSERT_TRUE(shown("gameOverMenu"));
            EXPECT_FALSE(shown("NextLevel")) << "a stand-alone track has no next level";
        } else {
            VehicleSpawner::instance->PauseGame();
            ASSERT_TRUE(shown("PauseMenu"));
        }
        ui::Button* retry = nullptr;
        findByName(screen, true)->forEachInTree([&](GameObject& o) {
            if (o.name() == "Retry") retry = o.getComponent<ui::Button>();
        });
        ASSERT_NE(retry, nullptr);
        ObjectId before = player().id();
        EXPECT_TRUE(retry->click());
        frames(3);
        EXPECT_EQ(SceneManager::activeScene().name(), "Race_Track_01");
        EXPECT_NE(player().id(), before) << "a fresh scene with a fresh car";
        EXPECT_EQ(levels().PlayerLaps, 0);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        Runtime::resetForTest();
    }
}

TEST_F(TrackScenes, ArrowKeysDriveTheCarOnTheCircuit) {
    load("Race_Track_01");
    run(1);  // settle on the springs
    Vec3 from = player().transform().position();
    keys.hold(Key::Up, 4);
    run(4);
    Vec3 to = player().transform().position();
    EXPECT_GT(distance(from, to), 40.0f) << "metres in four seconds";
    EXPECT_GT(to.y, kTrackHeight - 1);
    EXPECT_EQ(levels().PlayerLaps, 1) << "the first crossing counts at the start";
    EXPECT_FALSE(shown("Fireball"));
}

TEST_F(TrackScenes, BikeTrackHandsTheMotorbikeToTheSwitcherAndRides) {
    load("Race_Track_02-2");
    GameObject& bike = player();
    ASSERT_NE(bike.getComponent<BikeController>(), nullptr);
    auto* switcher = findWithTag("MainCamera")->getComponent<BikeSwitcher>();
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->activeIndex(), 0);
    run(1);
    Vec3 from = bike.transform().position();
    keys.hold(Key::Up, 4);
    run(4);
    Vec3 to = bike.transform().position();
    EXPECT_GT(distance(from, to), 30.0f);
    EXPECT_GT(to.y, kTrackHeight - 1);
    EXPECT_GT(bike.transform().up().y, 0.7f) << "still upright";
    EXPECT_EQ(levels().PlayerLaps, 1);
    EXPECT_FALSE(MConstants::isGameOver);
}

TEST_F(TrackScenes, EachLapIsASplitAndAWonRaceKeepsItsBestTimeAndAGhostInTheTracksLook) {
    struct Row {
        const char* scene;
        size_t rivals;      // dots on the map besides the player and the finish line
        const char* ghost;  // the look the ghost of the run wears
    };
    for (Row row : {Row{"Race_Track_01", 3, "GhostCar"}, Row{"Race_Track_02-2", 0, "GhostBike"}}) {
        SCOPED_TRACE(row.scene);
        load(row.scene);
        for (int crossing = 1; crossing <= 3; ++crossing) {
            run(0.5f);
            crossValidly();
        }
        ASSERT_TRUE(shown("WinUI"));
        const SplitTimes& splits = *SplitTimes::instance;
        ASSERT_EQ(splits.splits().size(), 2u) << "the first crossing starts lap 1";
        EXPECT_EQ(splits.splits()[0].name, "LAP 1");
        EXPECT_EQ(splits.splits()[1].name, "LAP 2");
        EXPECT_EQ(splits.splits()[1].ms, splits.runTimeMs()) << "the last lap ends the race";
        const BestRun* best = BestTimes::find(row.scene);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->timeMs, splits.runTimeMs());
        EXPECT_EQ(best->splitsMs.size(), 2u);
        auto* view = findByName("MapView")->getComponent<ui::Shapes>();
        EXPECT_EQ(view->dots.size(), row.rivals + 2);
        EXPECT_TRUE(view->lines.front().closed) << "a circuit's outline is closed";

        Runtime::loadSceneNow(row.scene);  // the next race, as Retry starts it
        frames(2);
        GhostPlayer* ghost = SceneManager::activeScene().findObjectOfType<GhostPlayer>();
        ASSERT_TRUE(ghost && ghost->vehicle());
        EXPECT_EQ(ghost->vehicle()->name(), row.ghost);
        Runtime::resetForTest();
    }
}

}  // namespace

TEST_F(TrackScenes, BothCircuitsAreDrawnBySurfaceAndTheirDressingIsNeverSolid) {
    auto textureOf = [](const char* name) {
        GameObject* o = findByName(name, true);
        EXPECT_NE(o, nullptr) << name;
        const auto* r = o ? o->getComponent<MeshRenderer>() : nullptr;
        return r ? r->material.desc().texture : SurfaceTexture::None;
    };
    for (const char* scene : {"Race_Track_01", "Race_Track_02-2"}) {
        SCOPED_TRACE(scene);
        load(scene);
        EXPECT_EQ(textureOf("Piece1"), SurfaceTexture::Asphalt);
        EXPECT_EQ(textureOf("Kerbs"), SurfaceTexture::Kerb);
        EXPECT_EQ(textureOf("Underside"), SurfaceTexture::Concrete);
        EXPECT_EQ(textureOf("Pillars"), SurfaceTexture::Concrete);
        EXPECT_EQ(textureOf("FinishBanner"), SurfaceTexture::Gate);
        EXPECT_EQ(textureOf("Ground"), SurfaceTexture::Grass);
        int rails = 0, lamps = 0, banners = 0;
        for (MeshRenderer* r : SceneManager::activeScene().findObjectsOfType<MeshRenderer>(true)) {
            const GameObject* o = &r->gameObject();
            const std::string& n = o->name();
            bool dressing =
                n.starts_with("Rails") || n.starts_with("Lamps") || n.starts_with("Banners");
            if (!dressing) continue;
            rails += n.starts_with("Rails");
            lamps += n.starts_with("Lamps");
            banners += n.starts_with("Banners");
            EXPECT_EQ(o->getComponent<BoxCollider>(), nullptr) << n;
            EXPECT_EQ(o->getComponent<MeshCollider>(), nullptr) << n;
        }
        EXPECT_GT(rails, 0);
        EXPECT_GT(lamps, 0);
        EXPECT_GT(banners, 0);
        Runtime::resetForTest();
    }
}

// The spawn on the level's start marker and the checkpoint chain with its reset point.
#include <gmock/gmock.h>

#include <set>

#include "support/race_fixture.h"

using namespace engine;
using testing_support::LevelOptions;

namespace {

// Loads small generated level scenes and checks where the vehicle starts, which marker becomes the
// reset point and how passing checkpoints moves that point along. The helpers read live
// singletons, so they work only once loadLevelScene has built a scene. The record, game mode and
// level number must be set before that call, because the spawn happens as part of the load. The
// checkpoint tests get a loaded scene from SetUp, then drive it with touch and ResetCar and
// compare the controller's reset and aim points with the checkpoints' targets.
class RaceSpawnTest : public testing_support::RaceTest {
  protected:
    // Levels count from 1 here but are stored from 0, so level 1 reads Levels[0]; level must be at
    // least 1.
    static GameObject* marker(int level) {
        return LevelsManager::instance->Levels[static_cast<size_t>(level - 1)]->LastKnownPosition;
    }
    static CheckPointController& cpc() { return *CheckPointController::instance; }
};

// One row of the spawn table: levelNumber is requested before the load, in a scene of as many
// levels as levels says.
struct SpawnCase {
    const char* name;
    MConstants::GAME_MODES mode;
    int levelNumber;
    int levels;
    int expectedLevelNumber;  ///< after the spawn
    int startLevel;           ///< whose marker the vehicle starts on
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of the struct's raw bytes.
void PrintTo(const SpawnCase& c, std::ostream* os) {
    *os << c.name;
}

class RaceSpawnTableTest : public RaceSpawnTest, public testing::WithParamInterface<SpawnCase> {};

TEST_P(RaceSpawnTableTest, VehicleStartsOneUnitAboveTheMarkerWithItsHeadingOnly) {
    const SpawnCase& c = GetParam();
    makeRecord();
    // Vehicles are numbered from 1 in the record and from 0 in the spawner, so 3 here must give
    // selectedCarIndex 2 below.
    record().CurrentSelectedVehicle = 3;
    MConstants::CurrentGameMode = c.mode;
    MConstants::CurrentLevelNumber = c.levelNumber;
    loadLevelScene(
        std::vector<LevelOptions>(static_cast<size_t>(c.levels), LevelOptions{.checkpoints = 1}));

    EXPECT_EQ(MConstants::CurrentLevelNumber, c.expectedLevelNumber);
    EXPECT_FALSE(shown("FreeModeLevel"));
    EXPECT_EQ(VehicleSpawner::instance->selectedCarIndex, 2);
    ASSERT_NE(player(), nullptr);
    // Compares addresses: the spawner must hold the live player's own transform, not one with
    // equal values.
    EXPECT_EQ(VehicleSpawner::instance->playerTransform, &player()->transform());
    Vec3 p = player()->transform().position();
    Vec3 expected = marker(c.startLevel)->transform().position() + Vec3(0, 1, 0);
    EXPECT_NEAR(p.x, expected.x, 1e-3f);
    EXPECT_NEAR(p.z, expected.z, 1e-3f);
    // Height gets fifty times the slack of x and z, since the vehicle may already have begun to
    // drop.
    EXPECT_NEAR(p.y, expected.y, 0.05f) << "before it has settled on the road";
    Quat r = marker(c.startLevel)->transform().rotation();
    // Zeroing x and z leaves a turn about the vertical axis only; the rest is shorter than 1 if
    // the marker is tilted, hence the normalizing.
    Quat heading = Quat(0, r.y, 0, r.w).normalized();
    Quat q = player()->transform().rotation();
    // The dot product of two unit quaternions is 1 or -1 for the same rotation, because q and -q
    // turn alike, so its absolute value is compared.
    EXPECT_NEAR(std::abs(q.x * heading.x + q.y * heading.y + q.z * heading.z + q.w * heading.w), 1,
                1e-4f)
        << "the marker's rotation without pitch and roll";

    // The first reset point is always the current level's marker, which is put away.
    EXPECT_EQ(cpc().resetPoint, marker(c.expectedLevelNumber));
    EXPECT_FALSE(marker(c.expectedLevelNumber)->activeSelf());
}

// The second row asks for level 25 of 20 and must end on level 20, with both the number and the
// marker brought down to the last level.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceSpawnTableTest,
    testing::Values(SpawnCase{"Level2", MConstants::GAME_MODES::LEVEL, 2, 3, 2, 2},
                    SpawnCase{"Level25IsLevel20", MConstants::GAME_MODES::LEVEL, 25, 20, 20, 20}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RaceSpawnTest, FreeModeStartsOnAFreeModeMarkerWhileTheResetPointStaysTheLevelsMarker) {
    makeRecord();
    MConstants::CurrentGameMode = MConstants::GAME_MODES::FREE;
    MConstants::CurrentLevelNumber = 1;
    freeModeLevels = {1, 3};  // levels 2 and 4, counted from 0
    std::set<int> startedOn;
    // Fixed seeds make the draws repeatable, and eight of them are enough to see both markers
    // used.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Random::seed(seed);
        loadLevelScene(std::vector<LevelOptions>(4, LevelOptions{.checkpoints = 1}));
        ASSERT_NE(player(), nullptr);
        Vec3 p = player()->transform().position();
        // Stays -1 when the vehicle stands over no marker, which fails the check for 2 or 4.
        int on = -1;
        for (int level = 1; level <= 4; ++level) {
            Vec3 m = marker(level)->transform().position() + Vec3(0, 1, 0);
            if (std::abs(p.x - m.x) < 1e-3f && std::abs(p.z - m.z) < 1e-3f) on = level;
        }
        EXPECT_THAT(on, testing::AnyOf(2, 4)) << "seed " << seed;
        startedOn.insert(on);
        EXPECT_EQ(cpc().resetPoint, marker(1));
        EXPECT_FALSE(marker(1)->activeSelf());
        EXPECT_TRUE(marker(on)->activeSelf()) << "a free-mode marker is left where it is";
        EXPECT_EQ(LevelsManager::instance->currentLevel()->gameObject().activeSelf(), false)
            << "free mode shows no level of the list";
        EXPECT_TRUE(shown("FreeModeLevel"));
        for (AICar* car : findByName("FreeModeLevel")->getComponent<Level>()->smartCarList)
            EXPECT_FALSE(car->gameObject().activeSelf()) << "opponents off";
    }
    EXPECT_EQ(startedOn.size(), 2u) << "both free-mode markers are drawn";

    // Each reset in free mode draws a new reset point from all the levels' markers.
    std::set<GameObject*> resetPoints;
    // The last seed still applies. If each marker is equally likely, 40 draws miss a given one
    // with a chance of 0.75^40, about 1 in 100000.
    for (int i = 0; i < 40; ++i) {
        VehicleSpawner::instance->ResetCar();
        resetPoints.insert(cpc().resetPoint);
    }
    EXPECT_EQ(resetPoints, (std::set<GameObject*>{marker(1), marker(2), marker(3), marker(4)}));
}

TEST_F(RaceSpawnTest, OpponentsAreReleasedOneByOneAndOffInEveryRunWithARecord) {
    // A level scene on its own keeps its opponents; the intro's end releases them in turn.
    loadLevelScene({LevelOptions{.opponents = 3}});
    Level& level = *LevelsManager::instance->currentLevel();
    // Counts cars that are both active in the scene and enabled, since an opponent waiting for its
    // release may lack either.
    auto enabled = [&] {
        int n = 0;
        for (AICar* car : level.smartCarList)
            n += car->gameObject().activeInHierarchy() && car->enabled();
        return n;
    };
    EXPECT_EQ(enabled(), 0);
    // The first release is due at once but needs a frame to happen; each further 1.5 s then adds
    // one car.
    level.DeActiveCameras();  // at 0, 1.5 and 3 s
    frames(1);
    EXPECT_EQ(enabled(), 1);
    runFor(1.5f);
    EXPECT_EQ(enabled(), 2);
    runFor(1.5f);
    EXPECT_EQ(enabled(), 3);
    EXPECT_EQ(level.smartCarList[0]->lapCounter, 1) << "a started car is on its first lap";

    // The same scene again, now with a record, must switch its opponents off altogether.
    makeRecord();  // every record has CurrentMode 1
    loadLevelScene({LevelOptions{.opponents = 3}});
    for (AICar* car : LevelsManager::instance->currentLevel()->smartCarList)
        EXPECT_FALSE(car->gameObject().activeSelf());
}

class RaceCheckPointTest : public RaceSpawnTest {
  protected:
    void SetUp() override {
        RaceSpawnTest::SetUp();
        // Audio must run and the pick source must have a clip, or isPlaying could not tell a
        // passed checkpoint from an ignored one.
        Audio::start(/*headless=*/true);
        makeRecord();
        loadLevelScene({LevelOptions{.checkpoints = 3}});
        cpc().pickAudioSource->clip = Audio::clip("pick");
    }
    // Audio stops last, so the base teardown still finds it running.
    void TearDown() override {
        RaceSpawnTest::TearDown();
        Audio::stop();
    }
    static bool armed(int n) { return CheckPoint::triggerOf(*checkpoint(n))->enabled(); }
    static std::string paint(int n) {
        return checkpoint(n)->getComponent<MeshRenderer>()->material.name();
    }
    static GameObject* targetOf(int n) { return checkpoint(n)->getComponent<CheckPoint>()->target; }
    // Stops the sound after reading it, so each call reports only a pick since the previous call.
    static bool pickPlayed() {
        bool played = cpc().pickAudioSource->isPlaying();
        cpc().pickAudioSource->stop();
        return played;
    }
};

TEST_F(RaceCheckPointTest, ChainArmsOneAfterAnotherAndMovesTheResetAndAimPointsForward) {
    EXPECT_TRUE(armed(1));
    EXPECT_FALSE(armed(2));
    EXPECT_FALSE(armed(3));
    EXPECT_EQ(paint(1), "green");
    EXPECT_EQ(paint(2), "white");
    EXPECT_EQ(cpc().targetCheckPoint, targetOf(1));
    EXPECT_EQ(cpc().resetPoint, marker(1));

    struct Step {
        int touched;
        bool passes;
    };
    // Out of order does nothing: the checkpoint's trigger is off.
    for (Step s : {Step{2, false}, Step{3, false}, Step{1, true}, Step{3, false}, Step{2, true}}) {
        SCOPED_TRACE("checkpoint " + std::to_string(s.touched));
        GameObject* before = cpc().resetPoint;
        touch(s.touched);
        EXPECT_EQ(checkpoint(s.touched)->activeSelf(), !s.passes);
        EXPECT_EQ(pickPlayed(), s.passes);
        EXPECT_FALSE(MConstants::isGameOver);
        if (!s.passes) {
            EXPECT_EQ(cpc().resetPoint, before);
            continue;
        }
        // Only 1 and 2 pass in this loop, so next is at most 3. After touching 1, a reset leads to
        // target 1 while the aim is target 2.
        int next = s.touched + 1;
        EXPECT_EQ(cpc().resetPoint, targetOf(s.touched));
        EXPECT_EQ(cpc().targetCheckPoint, targetOf(next));
        EXPECT_TRUE(armed(next));
        EXPECT_EQ(paint(next), "green");
    }

    // The finish completes the run: no pick sound, its banner shows, the reset point moves on.
    EXPECT_FALSE(shown("FinishBanner"));
    touch(3);
    EXPECT_FALSE(checkpoint(3)->activeSelf());
    EXPECT_FALSE(pickPlayed());
    EXPECT_TRUE(shown("FinishBanner"));
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_TRUE(MConstants::isGameOver);
    EXPECT_EQ(cpc().resetPoint, targetOf(3));
    EXPECT_EQ(cpc().targetCheckPoint, targetOf(3)) << "nothing after the finish to aim for";
}

TEST_F(RaceCheckPointTest, AResetPutsTheVehicleExactlyOnThePassedCheckpointsTarget) {
    // Passing checkpoint 1 makes its target the reset point; the vehicle is then moved away,
    // tilted and set in motion so that the reset has something to undo.
    touch(1);
    moveVehicleTo({7, 3, 20});
    auto* body = player()->getComponent<Rigidbody>();
    body->setVelocity({0, 0, 15});
    body->setAngularVelocity({0, 2, 0});
    player()->transform().setRotation(Quat::euler(0, 45, 30));

    VehicleSpawner::instance->ResetCar();
    EXPECT_TRUE(CarController::isResetting);
    Vec3 p = player()->transform().position();
    Vec3 t = targetOf(1)->transform().position();
    EXPECT_NEAR(distance(p, t), 0, 1e-4f) << "no height offset, and not the checkpoint itself";
    EXPECT_NEAR(distance(body->velocity(), Vec3::zero()), 0, 1e-4f);
    EXPECT_NEAR(body->angularVelocity().y, 2, 1e-3f) << "the spin is kept";
    // 0.15 s is just past the flag's 0.1 s.
    runFor(0.15f);
    EXPECT_FALSE(CarController::isResetting) << "the resetting flag is up for 0.1 s";
}

}  // namespace

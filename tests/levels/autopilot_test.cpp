// The autopilot drives every numbered level of the level scene from the start to the results
// screen and must win: no level can ship impossible. Each win also shows what the results
// screen writes to the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/ads/house_network.h"
#include "platform/core/assets.h"
#include "platform/core/storage.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "race/Autopilot.h"
#include "race/GameOverMenuManager.h"
#include "race/HudMenuManager.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "race/Timer.h"
#include "race/level_data.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "state/save_file.h"
#include "support/level_scene_fixture.h"

namespace {

using namespace engine;

class AutopilotLevels : public testing_support::LevelSceneTest,
                        public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        Autopilot::enabled = true;
    }
    void TearDown() override {
        Autopilot::enabled = false;
        LevelSceneTest::TearDown();
    }
};

bool shown(const char* name) {
    GameObject* o = findByName(name, true);
    return o && o->activeInHierarchy();
}

TEST_P(AutopilotLevels, WinsTheLevelAndTheResultsAreSaved) {
    const int n = GetParam();
    MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
    MConstants::CurrentLevelNumber = n;
    scenes::startLevelDirectly();
    loadLevelScene();
    ASSERT_NE(PlayerDataController::Instance, nullptr);
    PlayerDataSerializeable& record = PlayerDataController::Instance->playerData;
    // As if every level before this one had been won.
    record.LastUnlockedLevel = n;
    const PlayerDataSerializeable before = record;
    ASSERT_NE(LevelsManager::instance, nullptr);
    ASSERT_NE(LevelsManager::instance->currentLevel(), nullptr);
    const float limit = LevelsManager::instance->currentLevel()->time;

    // Game time, in physics steps; the results come a moment after the finish.
    const int maxFrames = static_cast<int>((limit + 20) / Time::kFixedDeltaTime);
    for (int i = 0; i < maxFrames && !shown("WinUI") && !shown("FailUI"); ++i) {
        Runtime::frame(Time::kFixedDeltaTime);
        if (getenv("VARNOK_TRACE") && i % 25 == 0)
            if (GameObject* p = findWithTag("Player")) {
                Vec3 q = p->transform().position();
                auto* c = p->getComponent<CarController>();
                printf("t=%.1f pos=(%.1f %.1f %.1f) speed=%.1f in=%.2f/%.2f/%.2f started=%d\n",
                       i * 0.02, q.x, q.y, q.z, c ? c->speed() : -1, c ? c->input.throttle : 0,
                       c ? c->input.brake : 0, c ? c->input.steer : 0, MConstants::isGameStarted);
            }
    }

    if (getenv("VARNOK_TRACE") && Timer::Instance)
        printf("level %d: driven %.1f s of %.0f, %d stars, health %.0f\n", n,
               Timer::Instance->drivenTime(), limit, Timer::Instance->getStars(),
               HudMenuManager::instance ? HudMenuManager::instance->currentHealth : -1);
    ASSERT_TRUE(shown("WinUI")) << "level " << n << " not won; fail panel "
                                << (shown("FailUI") ? "shown" : "not shown") << ", health "
                                << (HudMenuManager::instance
                                        ? HudMenuManager::instance->currentHealth
                                        : -1);
    EXPECT_TRUE(MConstants::isPlayerWin);
    // The way on: a next level, except after the last one, which opens nothing past itself.
    const int last = level::numberedLevelCount();
    const int opened = std::min(n + 1, last);
    EXPECT_EQ(shown("NextLevel"), n < last);
    EXPECT_EQ(record.LastUnlockedLevel, opened);
    EXPECT_EQ(record.currentSelectLevel, opened);
    EXPECT_GE(record.starsOf(n), 1);
    EXPECT_GE(record.PlayerGold - before.PlayerGold, 100);
    EXPECT_LT(record.PlayerGold - before.PlayerGold, 150);
    EXPECT_GE(record.PlayerCash - before.PlayerCash, 500);
    EXPECT_LT(record.PlayerCash - before.PlayerCash, 1000);
    EXPECT_GE(record.xpoints - before.xpoints, 200);
    EXPECT_LT(record.xpoints - before.xpoints, 300);

    // What was saved is what the screen showed.
    auto bytes = Storage::readFile(Storage::dataDir() + "/GameState.Gd", 1u << 20);
    ASSERT_TRUE(bytes) << bytes.error();
    auto saved = decodeSave(*bytes);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->LastUnlockedLevel, opened);
    EXPECT_EQ(saved->PlayerGold, record.PlayerGold);
}

/// Level 1 with its limit cut so that the clock runs out a moment before the autopilot reaches
/// the finish: the revive offered at the time-out is accepted, and the finish comes while its
/// video plays.
class AutopilotReviveAtTheFinish : public AutopilotLevels {
  protected:
    void TearDown() override {
        unsetenv("VARNOK_ASSET_DIR");
        AutopilotLevels::TearDown();
    }
    /// Runs level 1 to its results, clicking Watch video whenever the revive is offered.
    void drive(bool acceptRevive) {
        MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
        MConstants::CurrentLevelNumber = 1;
        loadLevelScene();
        for (int i = 0; i < 200 * 50 && !shown("WinUI") && !shown("FailUI"); ++i) {
            Runtime::frame(Time::kFixedDeltaTime);
            if (acceptRevive && shown("reviveMenu")) {
                auto* yes = findByName("YesRevive", true)->getComponent<ui::Button>();
                ASSERT_TRUE(yes->click());
            }
        }
    }
};

TEST_F(AutopilotReviveAtTheFinish, TheFinishDuringTheVideoStillOpensTheResultsOnce) {
    drive(false);
    ASSERT_TRUE(shown("WinUI"));
    const float driven = Timer::Instance->drivenTime();

    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.file("levels"));
    for (int n = 1; n <= level::numberedLevelCount(); ++n) {
        std::string name = "levels/" + level::numberedLevelFile(n) + ".json";
        std::filesystem::copy_file(Assets::path(name), assets.file(name));
    }
    auto text = Storage::readText(Assets::path("levels/level_01.json"));
    ASSERT_TRUE(text);
    auto json = nlohmann::json::parse(*text);
    json["timed"] = true;
    json["time"] = driven - 1;
    ASSERT_TRUE(Storage::writeTextAtomic(assets.file("levels/level_01.json"), json.dump()));
    setenv("VARNOK_ASSET_DIR", assets.path().c_str(), 1);

    ads::HouseAdNetwork::setLoadMode(ads::LoadMode::Fill);
    ads::HouseAdConfig config = ads::HouseAdNetwork::config();
    config.rewardedSeconds = 8;  // still playing when the finish's own end comes
    ads::HouseAdNetwork::configure(config);
    log::startCapture();
    drive(true);
    EXPECT_TRUE(log::capturedLine("Run lost: revive offered"));
    EXPECT_TRUE(log::capturedLine("Run complete: finish reached"));
    ASSERT_TRUE(shown("WinUI")) << "the results open once the video has played";
    for (int i = 0; i < 10 * 50; ++i) Runtime::frame(Time::kFixedDeltaTime);
    auto lines = log::captured();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Results:"); }),
              1);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutopilotLevels,
                         ::testing::Range(1, level::numberedLevelCount() + 1),
                         [](const auto& row) { return "Level" + std::to_string(row.param); });

}  // namespace

// The loop a player drives: win levels with the autopilot until the second vehicle is
// affordable, buy it in the garage through its pop-up, upgrade it, and play the next level in
// it, with the save file on disk agreeing at the end.
#include <gtest/gtest.h>

#include "platform/ads/house_network.h"
#include "platform/app/script.h"
#include "platform/core/storage.h"
#include "platform/ui/widgets.h"
#include "race/Autopilot.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "state/save_file.h"
#include "support/level_scene_fixture.h"

namespace {

using namespace engine;

class GarageLoop : public testing_support::LevelSceneTest {
  protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        ads::HouseAdConfig ads;
        ads.autoClose = true;  // nobody clicks an advert away in a test
        ads::HouseAdNetwork::configure(ads);
        Autopilot::enabled = true;
    }
    void TearDown() override {
        Autopilot::enabled = false;
        LevelSceneTest::TearDown();
    }

    static bool shown(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        return o && o->activeInHierarchy();
    }
    static void click(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        ASSERT_NE(o, nullptr) << name;
        auto* b = o->getComponent<ui::Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->click()) << name << " is not clickable";
        frames(1, Time::kFixedDeltaTime);
    }
    /// Runs frames until `done` holds or `seconds` of game time have passed.
    template <class F>
    static bool runUntil(F done, float seconds) {
        for (float t = 0; t < seconds; t += Time::kFixedDeltaTime) {
            if (done()) return true;
            frames(1, Time::kFixedDeltaTime);
        }
        return done();
    }
    static bool inScene(const char* name) { return SceneManager::activeScene().name() == name; }
    static PlayerDataSerializeable& record() { return PlayerDataController::Instance->playerData; }
};

TEST_F(GarageLoop, WinEnoughToBuyTheSecondVehicleUpgradeItAndRaceIt) {
    MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
    MConstants::CurrentLevelNumber = 1;
    scenes::startLevelDirectly();
    loadLevelScene();
    const int price = record().car(2)->UnlockPrice;
    ASSERT_LT(record().PlayerGold, price) << "a new player cannot buy it yet";

    int won = 0;
    for (;;) {
        ASSERT_TRUE(runUntil([] { return shown("WinUI"); }, 200)) << "level " << won + 1;
        ++won;
        if (record().PlayerGold >= price) break;
        ASSERT_LT(won, 10) << "the second vehicle stays out of reach";
        click("NextLevel");
        ASSERT_TRUE(runUntil([] { return !shown("WinUI"); }, 5));
    }
    RecordProperty("levels_won", won);
    EXPECT_GE(won, 3) << "a vehicle costs a few wins";
    const int gold = record().PlayerGold;
    const int cash = record().PlayerCash;
    // The results have made the level after the last one won the selected one.
    const int nextLevel = record().currentSelectLevel;
    EXPECT_EQ(nextLevel, won + 1);

    // To the garage, on to the second vehicle, and buy it.
    click("gameOverMenu/Panel/Continue");
    ASSERT_TRUE(runUntil([] { return inScene("UIScene") && shown("VEHICLE_MENU"); }, 5));
    click("loadNextCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
    click("openCarUnlockPopup");
    ASSERT_TRUE(shown("CAR_UNLOCK_POPUP"));
    click("CAR_UNLOCK_POPUP/Panel/Unlock");
    EXPECT_EQ(record().PlayerGold, gold - price);
    EXPECT_FALSE(record().car(2)->isLocked);

    // One upgrade with the cash the wins paid.
    const PlayerCar before = *record().car(2);
    ASSERT_GE(cash, before.UpgradePrice);
    click("openCarUpGradePopup");
    ASSERT_TRUE(shown("CAR_UPGRADE_POPUP"));
    click("CAR_UPGRADE_POPUP/Panel/upgrade");
    EXPECT_EQ(record().PlayerCash, cash - before.UpgradePrice);
    EXPECT_EQ(record().car(2)->UpgradeLevel, before.UpgradeLevel + 1);

    // On through the mode menu and the level list to the next level.
    click("openGameModesMenu");
    ASSERT_TRUE(shown("MODE_SELCT_MENU"));
    click("SelectMode2");
    click("Level" + std::to_string(nextLevel));
    ASSERT_TRUE(runUntil([] { return inScene("Varnok_Levels") && findWithTag("Player"); }, 10));
    EXPECT_EQ(MConstants::CurrentLevelNumber, nextLevel);
    GameObject* player = findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "PlayerCar2");

    auto bytes = Storage::readFile(Storage::dataDir() + "/GameState.Gd", 1u << 20);
    ASSERT_TRUE(bytes) << bytes.error();
    auto saved = decodeSave(*bytes);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->CurrentSelectedVehicle, 2);
    EXPECT_EQ(saved->PlayerGold, gold - price);
    EXPECT_EQ(saved->PlayerCash, cash - before.UpgradePrice);
    EXPECT_EQ(*saved->car(2), *record().car(2));
    EXPECT_FALSE(saved->car(2)->isLocked);
    EXPECT_EQ(saved->car(2)->UpgradeLevel, before.UpgradeLevel + 1);
}

/// Every scene that spawns the player's vehicle spawns the selected one.
TEST_F(GarageLoop, TheCircuitsAndFreeDriveSpawnTheSelectedVehicle) {
    Autopilot::enabled = false;
    struct Row {
        const char* scene;
        MConstants::GAME_MODES mode;
    };
    for (Row r : {Row{"Varnok_Levels", MConstants::GAME_MODES::FREE},
                  Row{"Race_Track_01", MConstants::GAME_MODES::LEVEL},
                  Row{"Race_Track_02-2", MConstants::GAME_MODES::LEVEL}}) {
        SCOPED_TRACE(r.scene);
        MConstants::CurrentGameMode = r.mode;
        log::startCapture();
        Runtime::loadSceneNow(r.scene);
        record().CurrentSelectedVehicle = 4;
        Runtime::loadSceneNow(r.scene);
        frames(2, Time::kFixedDeltaTime);
        bool spawned = false;
        for (const std::string& line : log::captured())
            spawned = spawned || line.find("Spawned vehicle 4 ") != std::string::npos;
        EXPECT_TRUE(spawned);
    }
}

}  // namespace

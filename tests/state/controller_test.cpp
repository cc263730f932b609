/*
 * Checks how the player's record lasts from one program run to the next. Each test builds the
 * default data and a controller in the active scene, changes the record, saves it and compares it
 * with what a later controller loads. The runs share nothing but the data directory, so whatever
 * comes back has passed through the save file or its backup. Damaged files, interrupted writes and
 * a second load of the menu scene are tried as well.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "state/PlayerData.h"
#include "state/PlayerDataController.h"
#include "state/save_file.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class ControllerTest : public testing_support::EngineTest {
  protected:
    /// Builds what the menu scene holds for the record: default data and the controller.
    PlayerDataController& createController(int totalLevels = 15) {
        // The scope stays open for the whole build, because addComponent returns before
        // defaultPlayerDataObject is assigned further down, and the controller needs that link to
        // seed a new record.
        Runtime::BuildScope scope;
        Scene& s = SceneManager::activeScene();
        auto& data = s.createObject("DefaultPlayerData").addComponent<PlayerData>();
        // Sets the length of StarsList in a new record and the highest level a selection may name:
        // with 15, StarsList[14] is the last entry.
        data.TotalLevels = totalLevels;
        // Two vehicles here and two environments below put the upper limit of both selections at
        // 2.
        data.CarsList = {{1, 0, 300, 0, 80, 14, 36, 20, false, false},
                         {2, 500, 450, 2, 95.5f, 18, 42, 28, true, true}};
        data.envioronmentList = {{1, 0, false}, {2, 800, true}};
        auto& c = s.createObject("PlayerDataController").addComponent<PlayerDataController>();
        c.defaultPlayerDataObject = &data.gameObject();
        return c;
    }

    // Starts the next run over the files the last one left, with the default 15 levels. The
    // controller is fetched through Instance, as the game's own code would reach it. Copy what you
    // want to compare out of the old controller before calling this.
    PlayerDataController& freshProgram() {
        restartProgram();
        createController();
        return *PlayerDataController::Instance;
    }

    std::string savePath() const { return dir.file("GameState.Gd"); }
};

TEST_F(ControllerTest, FirstStartSeedsFromTheDefaultsAndSavesAtOnce) {
    PlayerDataController& c = createController(12);
    ASSERT_EQ(PlayerDataController::Instance, &c);
    const PlayerDataSerializeable& r = c.playerData;
    // The test never calls Save, so the file can only come from the controller's own start.
    EXPECT_TRUE(Storage::fileExists(savePath()));
    // createController sets none of these amounts; they are the starting values of a new record.
    EXPECT_EQ(r.PlayerGold, 100);
    EXPECT_EQ(r.PlayerCash, 100);
    EXPECT_EQ(r.Rank, 1);
    EXPECT_EQ(r.StarsList, std::vector<int32_t>(12, 0));
    ASSERT_EQ(r.CarsList.size(), 2u);
    EXPECT_EQ(r.CarsList[1], (PlayerCar{2, 500, 450, 2, 95.5f, 18, 42, 28, true, true}));
    EXPECT_EQ(r.envioronmentList[1], (PlayerEnvironment{2, 800, true}));
    EXPECT_EQ(r.BestTime, 500000);
    EXPECT_EQ(r.CurrentSelectedVehicle, 1);
    // No file was read, so the path is not logged.
    for (const auto& line : log::captured()) EXPECT_NE(line.rfind("Path ", 0), 0u) << line;
    // The controller survives scene loads.
    EXPECT_EQ(&c.gameObject().scene(), &SceneManager::persistentScene());
}

TEST_F(ControllerTest, SelectionsPastWhatTheGameHasFallBackToTheNearestOnLoad) {
    // A save file from elsewhere: two vehicles and two environments here, 15 levels.
    PlayerDataController& c = createController();
    // Save writes these values as they are. They are corrected only on loading, which is why the
    // log lines below can still quote 7, 9 and 40.
    c.playerData.CurrentSelectedVehicle = 7;
    c.playerData.CurrentEnvironment = 9;
    c.playerData.LastUnlockedLevel = 40;
    c.playerData.currentSelectLevel = 40;
    // Gold and the stars of the last level are valid values that must come through the correction
    // untouched.
    c.playerData.PlayerGold = 4321;
    c.playerData.StarsList[14] = 2;
    c.Save();
    // A copy by value, taken before the restart; only the four selections are then set to their
    // limits, so the comparison covers every other field too.
    PlayerDataSerializeable expected = c.playerData;
    expected.CurrentSelectedVehicle = 2;
    expected.CurrentEnvironment = 2;
    expected.LastUnlockedLevel = 15;
    expected.currentSelectLevel = 15;

    PlayerDataController& again = freshProgram();
    EXPECT_EQ(again.playerData, expected) << "only the selections change";
    EXPECT_TRUE(log::capturedLine(
        "The save file selects vehicle 7, which this game does not have; using 2"));
    EXPECT_TRUE(log::capturedLine(
        "The save file selects environment 9, which this game does not have; using 2"));
    EXPECT_TRUE(log::capturedLine(
        "The save file selects level 40, which this game does not have; using 15"));

    // Below the range: the nearest is the first.
    again.playerData.CurrentSelectedVehicle = 0;
    // Vehicles and levels count from 1, so both 0 and -3 become 1.
    again.playerData.currentSelectLevel = -3;
    again.Save();
    PlayerDataController& third = freshProgram();
    EXPECT_EQ(third.playerData.CurrentSelectedVehicle, 1);
    EXPECT_EQ(third.playerData.currentSelectLevel, 1);
    EXPECT_EQ(third.playerData.CurrentEnvironment, 2) << "in range now: left as it is";
}

TEST_F(ControllerTest, ARestartLoadsWhatWasSavedAndLogsThePath) {
    PlayerDataController& c = createController();
    c.playerData.PlayerGold = 777;
    c.playerData.StarsList[4] = 3;
    c.playerData.isRateUSDone = true;
    c.Save();
    // Copied between the save and the next change, so it holds 777 and not the 1 that is set
    // afterwards.
    PlayerDataSerializeable saved = c.playerData;
    c.playerData.PlayerGold = 1;  // never saved: lost at the restart

    PlayerDataController& again = freshProgram();
    EXPECT_EQ(again.playerData, saved);
    EXPECT_TRUE(log::capturedLine("Path " + dir.path() + "/GameState.Gd"));
}

TEST_F(ControllerTest, LoadingTheMenuSceneAgainKeepsTheOneController) {
    // The builder runs at each load, so the second load makes a second controller, which must give
    // way to the one already living in the persistent scene.
    SceneManager::registerScene("Menu", 0, [this](Scene&) { createController(); });
    Runtime::loadSceneNow("Menu");
    PlayerDataController* first = PlayerDataController::Instance;
    first->playerData.PlayerGold = 4242;  // live, unsaved change
    Runtime::loadSceneNow("Menu");
    // A frame passes before the search, so that a removal put off to the end of the frame has
    // taken place.
    frames(1);
    EXPECT_EQ(PlayerDataController::Instance, first);
    EXPECT_EQ(first->playerData.PlayerGold, 4242);  // the file was not read again
    EXPECT_EQ(SceneManager::activeScene().findObjectOfType<PlayerDataController>(), nullptr);
    EXPECT_EQ(SceneManager::persistentScene().findObjectsOfType<PlayerDataController>().size(), 1u);
}

TEST_F(ControllerTest, ASaveInterruptedAtAnyPointLosesNothing) {
    using Step = Storage::WriteStep;
    // A new directory is seeded and saved with 100 gold, then saved with 1000, which leaves 100 in
    // the backup. After the cut-off save only 1000 or 2000 will do: 100 would mean that a finished
    // save was lost.
    for (Step step : {Step::TempCreated, Step::TempHalfWritten, Step::TempWritten, Step::BackupMade,
                      Step::Renamed}) {
        PlayerDataController& c = freshProgram();
        c.playerData.PlayerGold = 1000;
        c.Save();
        c.playerData.PlayerGold = 2000;
        Storage::setCrashHookForTest([step](Step s) { return s == step; });
        c.Save();  // the process "dies" at `step`
        // Cleared before the restart, so that loading and any write it makes run undisturbed.
        Storage::setCrashHookForTest(nullptr);

        PlayerDataController& after = freshProgram();
        int gold = after.playerData.PlayerGold;
        EXPECT_TRUE(gold == 1000 || gold == 2000) << "step " << int(step) << ": gold " << gold;
        EXPECT_EQ(after.playerData.CarsList.size(), 2u);
        // Emptied so that the next step starts from a first-run record and not from this one's
        // files.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
    }
}

TEST_F(ControllerTest, AnUnreadableSaveIsKeptAsideAndTheBackupRestored) {
    PlayerDataController& c = createController();
    c.playerData.PlayerGold = 1111;
    c.Save();
    c.playerData.PlayerGold = 2222;
    c.Save();  // 1111 is now the backup

    auto good = Storage::readFile(savePath());
    ASSERT_TRUE(good);
    // Rebuilds the record that the backup held, since each case below has to put both files back.
    PlayerDataSerializeable older = c.playerData;
    older.PlayerGold = 1111;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool removeBackup;
        int expectGold;
    };
    // The first half keeps a genuine beginning, while the garbage has the right length but no
    // valid content, so neither the start nor the size alone can vouch for a file.
    std::vector<uint8_t> truncated(good->begin(), good->begin() + long(good->size() / 2));
    std::vector<uint8_t> garbage(good->size(), 0xAB);
    // With a backup the gold is 1111, the save before last; without one the record starts again at
    // the default 100.
    for (const Case& k :
         {Case{"truncated", truncated, false, 1111}, Case{"garbage", garbage, false, 1111},
          Case{"empty", {}, false, 1111}, Case{"truncated, no backup", truncated, true, 100}}) {
        // Restore the two good files, then break the main one.
        Storage::writeFileAtomic(savePath(), *good);
        // Written after the main file, so that it replaces anything that write may have left under
        // the backup's name.
        Storage::writeFileAtomic(savePath() + ".bak", encodeSave(older));
        if (k.removeBackup) Storage::removeFile(savePath() + ".bak");
        // A plain stream overwrites the file in place, so the damage reaches the main file and not
        // the backup. The empty case writes zero bytes and leaves a file of length zero.
        std::ofstream(savePath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(k.bytes.data()), std::streamsize(k.bytes.size()));

        PlayerDataController& after = freshProgram();
        EXPECT_EQ(after.playerData.PlayerGold, k.expectGold) << k.what;
        // The broken file was kept under a new name and a good save file is back in place.
        int kept = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos) {
                // Counted and then removed, so that the next case can again expect exactly one.
                ++kept;
                std::filesystem::remove(e.path());
            }
        EXPECT_EQ(kept, 1) << k.what;
        auto now = Storage::readFile(savePath());
        ASSERT_TRUE(now) << k.what;
        // The recovery must also repair the disk, or the next start would meet the same broken
        // file.
        EXPECT_TRUE(decodeSave(*now)) << k.what;
        bool said = false;
        for (auto& line : log::captured())
            said = said || line.find("could not be read") != std::string::npos;
        EXPECT_TRUE(said) << k.what;
    }
}

}  // namespace

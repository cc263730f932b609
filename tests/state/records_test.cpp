// Best times and ghost files on disk: what is kept comes back after a restart, a kill during a
// write leaves the old file or the new one, and a file that cannot be read costs only itself.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "state/BestTimes.h"
#include "state/GhostFiles.h"
#include "state/PlayerData.h"
#include "state/PlayerDataController.h"
#include "state/best_times_file.h"
#include "state/ghost_file.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Builds a ghost from its key and time alone, so that a test can call it again for the expected
// value. There is one sample per 20 ms with both ends included: 30000 ms gives 1501 samples, and
// the splits are 15000 and 30000.
GhostRun ghost(const std::string& key, int32_t timeMs) {
    GhostRun g;
    g.key = key;
    g.vehicle = 2;
    g.timeMs = timeMs;
    g.splitsMs = {timeMs / 2, timeMs};
    for (int i = 0; i <= timeMs / 20; ++i)
        g.add({i * 0.5f, 150, 0}, Quat::angleAxis(i * 0.1f, Vec3::up()));
    return g;
}

// Overwrites the file in place without going through Storage, so the backup beside it keeps its
// bytes.
void scribble(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Looks in subfolders too, so ghosts kept aside are counted along with files at the top. Each
// comparison adds 0 or 1.
int keptAside(const std::string& dir) {
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        n += e.path().filename().string().find(".unreadable-") != std::string::npos;
    return n;
}

// Matches any part of a captured line, so a test can ask for the reason of a failure without
// repeating the whole message.
bool logged(const std::string& fragment) {
    for (const std::string& line : log::captured())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Puts best times, ghosts and the progress record in one data directory, so that a test can damage
// one file and show through files() that the others kept their bytes.
class RecordsTest : public testing_support::EngineTest {
  protected:
    /// The progress record's owner, which writes GameState.Gd at once.
    static void makeRecord() {
        // Held until the function ends, so that the link to the default data is set before the
        // build is complete.
        Runtime::BuildScope scope;
        Scene& s = SceneManager::activeScene();
        auto& data = s.createObject("DefaultPlayerData").addComponent<PlayerData>();
        auto& c = s.createObject("PlayerDataController").addComponent<PlayerDataController>();
        c.defaultPlayerDataObject = &data.gameObject();
    }
    std::string bestPath() const { return dir.file("BestTimes.json"); }
    /// Every file of the data directory but those kept aside, with a hash of its bytes: which
    /// ones a step changed.
    std::map<std::string, size_t> files() const {
        // Keyed by the bare file name, without its folder. This lets tests erase an entry by name,
        // but two files of the same name in different folders would share one entry.
        std::map<std::string, size_t> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            // Files kept aside are left out because a recovery adds them, and keptAside counts
            // them separately.
            if (!e.is_regular_file() || name.find(".unreadable-") != std::string::npos) continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::hash<std::string>{}({std::istreambuf_iterator<char>(in), {}});
        }
        return out;
    }
};

TEST(BestTimesFile, RoundTripsEveryRunAndNamesTheFieldOfABadOne) {
    // The last split equals the run's time in the first two runs; the third has no splits, which
    // is valid as well.
    BestRuns runs = {{"level_01", {24860, 1, {6280, 12600, 18460, 24860}}},
                     {"Race_Track_02-2", {91220, 4, {45100, 91220}}},
                     {"level_15", {48440, 5, {}}}};
    auto back = decodeBestTimes(encodeBestTimes(runs), "BestTimes.json");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, runs);

    struct Row {
        const char* text;
        const char* says;
    };
    // Each text is meant to fail for one reason, and the error must name it. Splits have to rise
    // and stay within the time: 60, 40 falls back, and 60, 140 passes the time of 100. Vehicles
    // count from 1, so 0 is refused.
    const Row rows[] = {
        {"not json", "not a JSON object"},
        {R"({"format":2,"runs":[]})", "format must be 1"},
        {R"({"format":1})", "runs is missing"},
        {R"({"format":1,"runs":[{"key":"../x","time":100}]})", "runs[0]: key must be"},
        {R"({"format":1,"runs":[{"key":"a","time":100},{"key":"a","time":90}]})", "twice"},
        {R"({"format":1,"runs":[{"key":"a"}]})", "time is missing"},
        {R"({"format":1,"runs":[{"key":"a","time":10.5}]})", "whole number"},
        {R"({"format":1,"runs":[{"key":"a","time":0}]})", "whole number"},
        {R"({"format":1,"runs":[{"key":"a","time":100,"splits":[60,40]}]})", "in order"},
        {R"({"format":1,"runs":[{"key":"a","time":100,"splits":[60,140]}]})", "in order"},
        {R"({"format":1,"runs":[{"key":"a","time":100,"splits":"x"}]})", "list of times"},
        {R"({"format":1,"runs":[{"key":"a","time":100,"vehicle":0}]})", "vehicle"},
    };
    for (const Row& row : rows) {
        auto r = decodeBestTimes(row.text, "BestTimes.json");
        ASSERT_FALSE(r) << row.text;
        EXPECT_THAT(r.error(), testing::HasSubstr(row.says)) << row.text;
    }
}

TEST(BestTimesFile, TimesReadAsMinutesSecondsAndHundredths) {
    struct Row {
        int32_t ms;
        const char* time;
        const char* difference;
    };
    // Minutes do not roll over into hours, and differences stay in seconds: 65420 ms is 1:05.42 as
    // a time but +65.42 as a difference. A negative time shows as zero, while a negative
    // difference keeps its sign unless it is under a hundredth: -4 ms reads +0.00.
    for (Row row : {Row{24860, "0:24.86", "+24.86"}, Row{65420, "1:05.42", "+65.42"},
                    Row{3600000, "60:00.00", "+3600.00"}, Row{0, "0:00.00", "+0.00"},
                    Row{-420, "0:00.00", "-0.42"}, Row{-1050, "0:00.00", "-1.05"},
                    Row{-4, "0:00.00", "+0.00"}}) {
        EXPECT_EQ(BestTimes::format(row.ms), row.time) << row.ms;
        EXPECT_EQ(BestTimes::formatDifference(row.ms), row.difference) << row.ms;
    }
    // The number is padded to two digits.
    EXPECT_EQ(BestTimes::levelKey(3), "level_03");
}

TEST_F(RecordsTest, ABestTimeIsBeatenOnlyByAFasterRunAndComesBackAfterARestart) {
    EXPECT_EQ(BestTimes::find("level_02"), nullptr);
    EXPECT_TRUE(BestTimes::beats("level_02", 30000)) << "any time beats none";
    EXPECT_FALSE(BestTimes::beats("level_02", 0)) << "but no time is no run";
    BestTimes::store("level_02", {30000, 2, {10000, 30000}});
    // Only a strictly smaller time wins: 29980 beats 30000, while 30000 does not.
    EXPECT_FALSE(BestTimes::beats("level_02", 30000)) << "a tie keeps the first";
    EXPECT_FALSE(BestTimes::beats("level_02", 31000));
    EXPECT_TRUE(BestTimes::beats("level_02", 29980));
    BestTimes::store("Race_Track_01", {91000, 1, {45000, 91000}});

    restartProgram();
    ASSERT_NE(BestTimes::find("level_02"), nullptr);
    // The parentheses around BestRun keep the commas inside its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*BestTimes::find("level_02"), (BestRun{30000, 2, {10000, 30000}}));
    EXPECT_EQ(BestTimes::find("Race_Track_01")->timeMs, 91000);
    EXPECT_FALSE(Storage::fileExists(dir.file("GameState.Gd")))
        << "best times never touch the progress record";
}

TEST_F(RecordsTest, AKillAtAnyStepOfAWriteLeavesTheOldFilesOrTheNewOnes) {
    using Step = Storage::WriteStep;
    for (Step step : {Step::TempCreated, Step::TempHalfWritten, Step::TempWritten, Step::BackupMade,
                      Step::Renamed}) {
        SCOPED_TRACE("step " + std::to_string(int(step)));
        // The last round emptied the directory; the restart also drops the best times that were
        // still in memory.
        restartProgram();
        // Both files are first written whole, so there is an old state to fall back to when the
        // second write is cut off.
        BestTimes::store("level_01", {30000, 1, {30000}});
        ASSERT_TRUE(GhostFiles::save(ghost("level_01", 30000)));

        Storage::setCrashHookForTest([step](Step s) { return s == step; });
        (void)GhostFiles::save(ghost("level_01", 25000));   // the game "dies" at `step`...
        BestTimes::store("level_01", {25000, 1, {25000}});  // ...and at the same step here
        // Cleared before the restart, so that reading back is not cut off as well.
        Storage::setCrashHookForTest(nullptr);

        restartProgram();
        const BestRun* best = BestTimes::find("level_01");
        ASSERT_NE(best, nullptr);
        EXPECT_TRUE(best->timeMs == 30000 || best->timeMs == 25000) << best->timeMs;
        std::optional<GhostRun> g = GhostFiles::load("level_01");
        ASSERT_TRUE(g) << "a whole ghost is always there";
        // The ghost and the best time are checked apart: each must be whole, but they need not
        // come from the same run.
        EXPECT_TRUE(*g == ghost("level_01", 30000) || *g == ghost("level_01", 25000));
        // Nothing may be kept aside, because a half-written file must never stand under the real
        // name.
        EXPECT_EQ(keptAside(dir.path()), 0);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
    }
}

TEST_F(RecordsTest, AnUnreadableBestTimesFileIsKeptAsideAndTheBackupOrAFreshStartTakesOver) {
    struct Case {
        const char* what;
        std::string bytes;
        bool backup;
        int32_t expect;  // 0: no best time
    };
    for (const Case& k : {Case{"garbage", "\x01\x02garbage", true, 30000},
                          Case{"cut", R"({"format":1,"runs":[{"key":"level_01","ti)", true, 30000},
                          Case{"empty, no backup", "", false, 0}}) {
        SCOPED_TRACE(k.what);
        // The directory is emptied before the restart, so the new run finds no best times, and the
        // two stores below decide what the file and its backup hold.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        restartProgram();
        BestTimes::store("level_01", {30000, 1, {30000}});
        BestTimes::store("level_01", {25000, 1, {25000}});  // 30000 is the backup now
        ASSERT_TRUE(GhostFiles::save(ghost("level_01", 25000)));
        makeRecord();
        // With the backup gone, nothing is left to restore and the list starts empty.
        if (!k.backup) Storage::removeFile(bestPath() + ".bak");
        scribble(bestPath(), k.bytes);
        // Taken after the damage, so it holds the state the recovery must preserve. BestTimes.json
        // is left out on both sides, since that file is expected to change.
        auto others = files();
        others.erase("BestTimes.json");

        restartProgram();
        // The lookup comes before the checks of the log and the directory, which need the file to
        // have been read. With a backup it finds 30000, as the newer 25000 went with the damaged
        // file.
        const BestRun* best = BestTimes::find("level_01");
        EXPECT_EQ(best ? best->timeMs : 0, k.expect);
        EXPECT_TRUE(logged("The best times " + bestPath() + " could not be read"));
        EXPECT_EQ(keptAside(dir.path()), 1);
        auto after = files();
        after.erase("BestTimes.json");
        EXPECT_EQ(after, others) << "the progress record, the backup and the ghost stay";
    }
}

TEST_F(RecordsTest, AnUnreadableGhostCostsOnlyItself) {
    // A progress record, best times and two ghosts beside each other.
    makeRecord();
    BestTimes::store("level_01", {25000, 1, {25000}});
    ASSERT_TRUE(GhostFiles::save(ghost("level_01", 25000)));
    ASSERT_TRUE(GhostFiles::save(ghost("level_02", 31000)));
    const std::string path = GhostFiles::pathOf("level_01");
    auto good = Storage::readFile(path);
    ASSERT_TRUE(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> flipped = *good;
    // One changed bit in the middle is enough for the checksum to refuse the file.
    flipped[flipped.size() / 2] ^= 1;
    // A sound ghost file in the wrong place: its checksum holds, so only comparing the key inside
    // with the one asked for can refuse it.
    auto otherKey = encodeGhost(ghost("level_02", 31000));
    for (const Case& k :
         {Case{"a flipped bit", flipped, "checksum"},
          Case{"cut", std::vector<uint8_t>(good->begin(), good->begin() + 40), "checksum"},
          Case{"another level's", otherKey, "ghost of level_02"},
          Case{"empty", {}, "not a ghost"}}) {
        SCOPED_TRACE(k.what);
        // Each load moves the bad file away, so each case has to write it anew.
        ASSERT_TRUE(Storage::writeFileAtomic(path, k.bytes));
        auto before = files();
        // The capture starts anew for each case, because all four log the same path and a line
        // from an earlier case would match too.
        log::startCapture();
        EXPECT_FALSE(GhostFiles::load("level_01"));
        EXPECT_TRUE(logged("The ghost " + path + " could not be read"));
        EXPECT_TRUE(logged(k.says));
        EXPECT_FALSE(Storage::fileExists(path)) << "kept aside";
        auto after = files();
        // The damaged ghost is the one file that may disappear, so it is taken out of the earlier
        // list before comparing.
        before.erase("level_01.ghost");
        EXPECT_EQ(after, before) << "the record, the best times and the other ghost stay";
        EXPECT_TRUE(GhostFiles::load("level_02"));
        EXPECT_EQ(BestTimes::find("level_01")->timeMs, 25000);
    }
    // A ghost that was never saved gives the same empty result as an unreadable one, so callers
    // have one case to handle.
    EXPECT_FALSE(GhostFiles::load("level_03")) << "none yet";
    EXPECT_FALSE(GhostFiles::save(ghost("../level_01", 1000))) << "keys name files in one folder";
}

}  // namespace

/*
 * Exercises the engine's services against real files in the fixture's temporary directory: file
 * writing, preferences, settings, opening addresses, display choices and random numbers.
 * Persistence is tested by dropping or reloading the in-memory state and reading again, so values
 * have to come from disk. Bad input is fed to most services, and the tests expect a fallback, a
 * clamped value or a refusal while the service stays usable.
 */
#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "platform/core/display.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class ServicesTest : public testing_support::EngineTest {};

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string contents(const std::string& path) {
    auto r = Storage::readText(path);
    return r ? *r : "<missing>";
}

TEST_F(ServicesTest, AtomicWriteLeavesOldOrNewFileAtEveryCrashPoint) {
    using Step = Storage::WriteStep;
    for (Step step : {Step::TempCreated, Step::TempHalfWritten, Step::TempWritten, Step::BackupMade,
                      Step::Renamed}) {
        std::string path = dir.file("save.bin");
        // Each pass needs a complete old file before the interrupted write, or finding "old
        // contents" would prove nothing.
        ASSERT_TRUE(Storage::writeFileAtomic(path, bytes("old contents"), {.keepBackup = true}));
        // Returning true makes the write stop at that step and report failure. That holds even
        // after the rename, when the new contents are already in place.
        Storage::setCrashHookForTest([step](Step s) { return s == step; });
        Status s = Storage::writeFileAtomic(path, bytes("new contents!"), {.keepBackup = true});
        // Cleared at once, because the next pass begins with a write that has to succeed and would
        // otherwise stop at the same step.
        Storage::setCrashHookForTest(nullptr);
        EXPECT_FALSE(s.ok());
        std::string now = contents(path);
        EXPECT_TRUE(now == "old contents" || now == "new contents!")
            << "step " << static_cast<int>(step) << " left \"" << now << "\"";
        if (step == Step::Renamed) {
            EXPECT_EQ(now, "new contents!");
        }
        // An interrupted write can leave its temporary file or a backup behind, so all three names
        // are removed to keep the passes independent.
        Storage::removeFile(path);
        Storage::removeFile(path + ".bak");
        Storage::removeFile(path + ".tmp");
    }
    // Without a crash the previous file becomes the backup.
    std::string path = dir.file("save.bin");
    ASSERT_TRUE(Storage::writeFileAtomic(path, bytes("one"), {.keepBackup = true}));
    ASSERT_TRUE(Storage::writeFileAtomic(path, bytes("two"), {.keepBackup = true}));
    EXPECT_EQ(contents(path), "two");
    EXPECT_EQ(contents(path + ".bak"), "one");
    EXPECT_FALSE(Storage::fileExists(path + ".tmp"));
}

TEST_F(ServicesTest, PreferencesPersistAndSurviveABrokenFile) {
    Prefs::setString("myToken", "abc");
    Prefs::setInt("localPoint", 30);
    // The reset forgets the values in memory, so the reads below have to load them from the file.
    Prefs::resetForTest();
    EXPECT_EQ(Prefs::getString("myToken"), "abc");
    EXPECT_EQ(Prefs::getInt("localPoint"), 30);
    EXPECT_EQ(Prefs::getInt("missing", -1), -1);
    Prefs::deleteKey("myToken");
    EXPECT_FALSE(Prefs::hasKey("myToken"));

    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the next load.
    std::ofstream(Prefs::filePath()) << "{ not json";
    Prefs::resetForTest();
    EXPECT_FALSE(Prefs::hasKey("localPoint"));
    // The unreadable file is kept under another name and the preferences start empty, which lets
    // the later write make a good file again.
    EXPECT_TRUE(Storage::fileExists(Prefs::filePath() + ".bad"));
    Prefs::setInt("after", 1);
    Prefs::resetForTest();
    EXPECT_EQ(Prefs::getInt("after"), 1);
}

TEST_F(ServicesTest, OnlyWebAddressesAreOpened) {
    struct Row {
        const char* url;
        bool opens;
    };
    for (Row r :
         {Row{"https://www.example.com/store", true}, Row{"HTTP://example.com", true},
          Row{"http://example.com:8080/a?b=c#d", true}, Row{"file:///etc/passwd", false},
          Row{"javascript:alert(1)", false}, Row{"https://", false},
          Row{"https://exa mple.com", false}, Row{"https://example.com/\n--help", false},
          Row{"-https://example.com", false}, Row{"https://-oProxy/", false}, Row{"", false}}) {
        // The scheme is matched without regard to case and must be followed by a host. Spaces,
        // line breaks and a host that starts with a dash are refused. Three rows pass, matching
        // the count below, so refused addresses leave no record.
        EXPECT_EQ(Application::openURL(r.url), r.opens) << r.url;
    }
    EXPECT_EQ(Application::openedUrls().size(), 3u);
    EXPECT_EQ(Application::openedUrls()[0], "https://www.example.com/store");
}

TEST_F(ServicesTest, SettingsOverrideSingleKeysAndRejectBadValues) {
    // With no settings file the built-in default applies, and a file replaces just the keys it
    // names.
    EXPECT_EQ(Settings::getInt("frame_cap"), 60);
    std::ofstream(dir.file("settings.json"))
        << R"({"frame_cap": 30, "store_page_url": 5, "no_such_key": 1})";
    Settings::load();
    EXPECT_EQ(Settings::getInt("frame_cap"), 30);
    // Numbers past an int's range are held to its ends (reading them as int is undefined).
    for (auto [text, expected] : {std::pair{"1e20", INT_MAX}, std::pair{"-1e20", INT_MIN},
                                  std::pair{"99999999999", INT_MAX}, std::pair{"12.7", 12}}) {
        // The file is rewritten and loaded for each value. A fraction is cut off, so 12.7 reads as
        // 12, while 99999999999 is held at INT_MAX.
        std::ofstream(dir.file("settings.json")) << "{\"frame_cap\": " << text << "}";
        Settings::load();
        EXPECT_EQ(Settings::getInt("frame_cap"), expected) << text;
    }
    std::ofstream(dir.file("settings.json"))
        << R"({"frame_cap": 30, "store_page_url": 5, "no_such_key": 1})";
    Settings::load();
    // The number 5 can't stand for a text setting, so the default address remains, while the valid
    // frame_cap in the same file still counts.
    EXPECT_EQ(Settings::getString("store_page_url"), "https://www.example.com/varnok/store");
    EXPECT_TRUE(log::capturedLine("setting \"store_page_url\" in " + dir.file("settings.json") +
                                  " has the wrong type; ignored"));
}

TEST_F(ServicesTest, DisplayChoicesAreKeptAndHandedToTheWindowAtOnceAndOnEveryChange) {
    Display::setRenderScale(0.2f);  // before any window: kept, clamped
    EXPECT_FLOAT_EQ(Display::renderScale(), Display::kMinRenderScale);
    std::vector<std::string> applied;
    // Installing the hook calls it once straight away, which gives the first entry "0 1 0.50" with
    // the scale chosen earlier. The four setters add one entry each: 3 is clamped to 1.00, and the
    // NaN call also ends at 1.00 instead of spreading NaN.
    Display::setApplyHook([&] {
        applied.push_back(std::to_string(Display::fullscreen()) + " " +
                          std::to_string(Display::vsync()) + " " +
                          std::to_string(Display::renderScale()).substr(0, 4));
    });
    Display::setFullscreen(true);
    Display::setVsync(false);
    Display::setRenderScale(3);
    Display::setRenderScale(std::nanf(""));
    EXPECT_THAT(applied,
                testing::ElementsAre("0 1 0.50", "1 1 0.50", "1 0 0.50", "1 0 1.00", "1 0 1.00"));
    ProgramReset::all();
    EXPECT_FALSE(Display::fullscreen());
    EXPECT_TRUE(Display::vsync());
    Display::setVsync(false);
    // The setter after the reset adds no sixth entry. The hook captures locals by reference, so it
    // must not outlive this test.
    EXPECT_EQ(applied.size(), 5u) << "the hook went with the reset";
}

TEST_F(ServicesTest, SeededRandomRepeatsAndStaysInRange) {
    Random::seed(42);
    std::vector<int> a, b;
    // The upper bound is excluded, so the values run from 100 to 149. Reaching both ends depends
    // on this seed: 200 draws from 50 values miss a given end about 2 percent of the time, so
    // another seed or generator could fail here.
    for (int i = 0; i < 200; ++i) a.push_back(Random::range(100, 150));
    Random::seed(42);
    for (int i = 0; i < 200; ++i) b.push_back(Random::range(100, 150));
    EXPECT_EQ(a, b);
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), 100);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 149);
    // An empty or reversed range gives back its lower argument, the first one: 5 for (5, 5) and 7
    // for (7, 3).
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(7, 3), 7);
}

}  // namespace

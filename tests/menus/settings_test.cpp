// The desktop settings: every choice of the settings pop-up does what it says, survives a
// restart, and a preference file with bad values (or none readable at all) falls back to the
// defaults with a log line and never stops the game.
#include <gmock/gmock.h>

#include <fstream>

#include "menus/DesktopSettings.h"
#include "platform/core/audio_listener.h"
#include "platform/core/display.h"
#include "platform/core/prefs.h"
#include "platform/input/bindings.h"
#include "platform/vehicles/mobile_controls.h"
#include "support/menu_fixture.h"

using namespace engine;
using testing::HasSubstr;

namespace {

// Drives the settings pop-up and the preference file from outside, then reads the result back from
// the engine's audio, display, input and key bindings. A test clicks rows or writes a file, calls
// launch() to stand for a restart, and compares applied() with a full set of expected values. The
// state that links one launch to the next is the preference file in the fixture's data directory.
// A file written by a test therefore has no effect until the next launch(), and the log lines
// captured on the way show where a value came from.
class SettingsTest : public testing_support::MenuTest {
  protected:
    /// A launch of the game on the data directory: the settings are read before the menus.
    void launch() {
        // Tests call launch() again in mid-test and expect saved choices back, so the base set-up
        // must leave prefs.json in place.
        MenuTest::SetUp();
        DesktopSettings::load();
        openMenuScene();
    }
    void SetUp() override { launch(); }

    // A missing label comes back as a placeholder holding its name, so the comparison fails
    // readably instead of dereferencing null.
    static std::string text(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "<no label " + name + ">";
    }
    // ASSERT_ macros need a void function and return only from this helper; after a failure here
    // the calling test still goes on.
    static void toggle(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->getComponent<ui::Toggle>()->click()) << name;
        frames(1);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before a following launch() reads it.
    void writePrefs(const std::string& json) { std::ofstream(dir.file("prefs.json")) << json; }
    // Matches any part of a captured line, so a row may give just the telling piece of a message.
    static bool logged(const std::string& part) {
        for (const std::string& line : log::captured())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

/// What the engine is doing, read back from it rather than from the settings store.
struct Applied {
    // Volumes are fractions here but percentages in the file and on the labels: 0.8 is stored as
    // 80 and shown as 80%.
    float master, music, effects;
    bool fullscreen, vsync;
    float renderScale, deadZone, sensitivity;
    GraphicsQuality quality;
    bool gamepadDrives, buttonsOffered;
    Key throttle, reset;
    // Compares every field, floats exactly. A new field joins the comparison by itself, but must
    // be added by hand to PrintTo, applied() and the expected values, in the same position.
    bool operator==(const Applied&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Applied; it makes a failed comparison list the values.
void PrintTo(const Applied& a, std::ostream* os) {
    *os << a.master << " " << a.music << " " << a.effects << " fs " << a.fullscreen << " vs "
        << a.vsync << " rs " << a.renderScale << " dz " << a.deadZone << " s " << a.sensitivity
        << " q " << static_cast<int>(a.quality) << " pad " << a.gamepadDrives << " buttons "
        << a.buttonsOffered << " " << keyName(a.throttle) << " " << keyName(a.reset);
}
// Filled by position, in the order of the fields. Keys are read at index 0 only, so a change to
// another key of an action does not show here.
Applied applied() {
    return {AudioListener::masterVolume(),
            AudioListener::groupVolume(AudioGroup::Music),
            AudioListener::groupVolume(AudioGroup::Effects),
            Display::fullscreen(),
            Display::vsync(),
            Display::renderScale(),
            Input::stickDeadZone(),
            Input::steeringSensitivity(),
            Display::quality(),
            Input::gamepadDrives(),
            MobileControls::offered(),
            InputBindings::key(DriveAction::Throttle, 0),
            InputBindings::key(DriveAction::Reset, 0)};
}

const Applied kDefaults = {
    1.0f, 0.7f,  1.0f,    false, true, 1.0f, 0.2f, 1.0f, GraphicsQuality::High,
    true, false, Key::Up, Key::R};

TEST_F(SettingsTest, EveryChoiceAppliesAtOnceAndSurvivesARestart) {
    EXPECT_EQ(applied(), kDefaults);
    click("openSettings");
    // Two clicks take master from 1.0 to 0.8, and one takes music from 0.7 to 0.8.
    click("MasterVolume/LowerVolume");
    click("MasterVolume/LowerVolume");
    click("MusicVolume/RaiseVolume");
    for (int i = 0; i < 12; ++i) click("EffectsVolume/LowerVolume");  // stops at 0
    toggle("toggleFullscreen");
    toggle("toggleVsync");
    // One step each: render scale 1.0 to 0.75, quality High to Medium, dead zone 0.2 to 0.25,
    // sensitivity 1.0 to 1.1.
    click("RenderScale/LowerRenderScale");
    click("Quality/LowerQuality");
    click("DeadZone/RaiseDeadZone");
    click("Sensitivity/RaiseSensitivity");
    click("Keyboard/ChangeController");
    click("ShowKeys");
    // The click starts the remapping and the next key pressed becomes the binding, so each press
    // must follow its own click.
    click("throttle/RemapKey");
    press(Key::I);
    click("reset/RemapKey");
    press(Key::T);
    EXPECT_EQ(text("keyMessage"), "reset is on T.");
    EXPECT_EQ(ScriptRunner::findObject("throttle/RemapKey")->getComponent<ui::Button>()->caption,
              "I");

    // Equality is exact, so stepping and reloading must give the very float of each literal;
    // summing 0.1f steps could drift off it.
    const Applied chosen = {
        0.8f,  0.8f,  0.0f,   true,  false, 0.75f, 0.25f, 1.1f, GraphicsQuality::Medium,
        false, false, Key::I, Key::T};
    EXPECT_EQ(applied(), chosen);
    click("ShowGeneral");
    EXPECT_EQ(text("MasterVolume/Value"), "80%");
    EXPECT_EQ(text("EffectsVolume/Value"), "0%");
    EXPECT_EQ(text("RenderScale/Value"), "75%");
    EXPECT_EQ(text("Quality/Value"), "Medium");

    launch();  // a new start of the game
    EXPECT_EQ(applied(), chosen);
    EXPECT_TRUE(logged("Graphics quality: medium (from the settings)"));
    click("openSettings");
    EXPECT_EQ(text("MusicVolume/Value"), "80%");
    // The widget must start from the stored value too, not only the window mode.
    EXPECT_TRUE(ScriptRunner::findObject("toggleFullscreen")->getComponent<ui::Toggle>()->isOn());

    click("ShowKeys");
    click("ResetKeys");
    // Read after a restart, so a reset that never reached the file would fail.
    launch();
    EXPECT_EQ(InputBindings::key(DriveAction::Throttle, 0), Key::Up);
    EXPECT_EQ(InputBindings::key(DriveAction::Reset, 0), Key::R);
}

TEST_F(SettingsTest, BadPreferenceValuesFallBackToTheDefaultsWithALogLine) {
    struct Row {
        const char* label;
        const char* json;
        const char* logLine;
    } rows[] = {
        {"volume out of range", R"({"ints": {"settings.master_volume": 250}})",
         "settings.master_volume is 250, outside 0 to 100; using 100"},
        {"volume as a text", R"({"strings": {"settings.music_volume": "loud"}})",
         "settings.music_volume is not a number; using 70"},
        {"render scale not offered", R"({"ints": {"settings.render_scale": 60}})",
         "settings.render_scale is 60, not one of 50, 75 and 100; using 100"},
        {"no such scheme", R"({"ints": {"settings.control_scheme": 7}})",
         "settings.control_scheme is 7"},
        {"dead zone", R"({"ints": {"settings.dead_zone": -3}})", "settings.dead_zone is -3"},
        {"a key of two actions", R"({"strings": {"settings.keys.throttle": "Space,W"}})",
         "settings.keys.throttle: Space is also used for handbrake"},
        {"an unknown key", R"({"strings": {"settings.keys.boost": "Banana,"}})",
         "unknown key \"Banana\""},
        {"a key kept for the game", R"({"strings": {"settings.keys.pause": "F11,"}})",
         "F11 is kept for the game"},
        {"no such quality", R"({"strings": {"GraphicsQuality": "ultra"}})",
         "GraphicsQuality is \"ultra\", not low, medium or high; using high"},
        {"quality in capitals", R"({"strings": {"GraphicsQuality": "Low"}})",
         "GraphicsQuality is \"Low\""},
    };
    // Each file holds one bad value and replaces the last, so rows cannot affect each other. The
    // boost and pause rows touch keys applied() does not read; there the log line is the evidence.
    // In the throttle row, W does not move up to index 0 when Space is turned down: Up is back.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        writePrefs(row.json);
        launch();
        EXPECT_EQ(applied(), kDefaults);
        EXPECT_TRUE(logged(row.logLine)) << row.logLine;
        EXPECT_TRUE(shown("MAIN_MENU")) << "the game goes on";
    }
}

TEST_F(SettingsTest, TheQualityRowStepsOneLevelAndHoldsAtLowAndHigh) {
    click("openSettings");
    const struct {
        const char* button;
        const char* shown;
        GraphicsQuality applied;
    } steps[] = {
        {"Quality/RaiseQuality", "High", GraphicsQuality::High},  // held at the top
        {"Quality/LowerQuality", "Medium", GraphicsQuality::Medium},
        {"Quality/LowerQuality", "Low", GraphicsQuality::Low},
        {"Quality/LowerQuality", "Low", GraphicsQuality::Low},  // held at the bottom
        {"Quality/RaiseQuality", "Medium", GraphicsQuality::Medium},
    };
    // Each step starts where the last one ended, so the order of the rows matters: High, Medium,
    // Low, Low, Medium.
    for (const auto& step : steps) {
        click(step.button);
        EXPECT_EQ(text("Quality/Value"), step.shown) << step.button;
        EXPECT_EQ(Display::quality(), step.applied) << step.button;
    }
    // Stored in lower case although the label reads "Medium"; the file's spelling is
    // case-sensitive.
    EXPECT_EQ(Prefs::getString("GraphicsQuality"), "medium");
}

TEST_F(SettingsTest, TheFirstStartKeepsTheQualityPickedForTheMachine) {
    EXPECT_FALSE(DesktopSettings::qualityStored());
    EXPECT_EQ(Display::quality(), GraphicsQuality::High) << "nothing measured yet";
    // Applies the level and also stores it, which is why the next launch reports the settings as
    // its source.
    DesktopSettings::takeMachineQuality(GraphicsQuality::Low, "2 cores, slow");
    EXPECT_EQ(Display::quality(), GraphicsQuality::Low);
    EXPECT_TRUE(logged("Graphics quality: low (picked for this machine: 2 cores, slow)"));

    launch();
    EXPECT_TRUE(DesktopSettings::qualityStored());
    EXPECT_EQ(Display::quality(), GraphicsQuality::Low);
    EXPECT_TRUE(logged("Graphics quality: low (from the settings)"));
}

TEST_F(SettingsTest, APreferenceFileThatIsNoJsonIsKeptAsideAndTheDefaultsUsed) {
    writePrefs("{ this is not json");
    launch();
    EXPECT_EQ(applied(), kDefaults);
    EXPECT_TRUE(Storage::fileExists(dir.file("prefs.json.bad")));
    EXPECT_TRUE(logged("preferences file could not be read"));
    click("openSettings");
    // One step from the default 1.0 gives 0.9, which the restart can only find in a newly written,
    // readable file.
    click("MasterVolume/LowerVolume");
    launch();
    EXPECT_FLOAT_EQ(AudioListener::masterVolume(), 0.9f) << "a good file is written again";
}

TEST_F(SettingsTest, TheSchemePicksTheDevicesAndTheOnScreenButtons) {
    struct Row {
        const char* choice;
        bool pad, buttons;
    } rows[] = {
        {"Keyboard", false, false}, {"ScreenButtons", false, true}, {"Gamepad", true, false}};
    click("openSettings");
    // The choices follow each other in one session, so each must undo the last: Keyboard turns the
    // pad off, Gamepad must turn it on again and take the buttons away.
    for (const Row& row : rows) {
        click(std::string(row.choice) + "/ChangeController");
        EXPECT_EQ(Input::gamepadDrives(), row.pad) << row.choice;
        EXPECT_TRUE(Input::keyboardDrives()) << row.choice;
        EXPECT_EQ(MobileControls::offered(), row.buttons) << row.choice;
    }
}

}  // namespace

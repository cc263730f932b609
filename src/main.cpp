// Varnok: the command line and the start of the frame loop.
//
// The command line is handled in three steps: read every option into `CommandLine` (CLI11, which
// also writes --help), check the whole of it, then apply it. Nothing is applied before the
// check has passed, so a wrong or conflicting option never starts a game half set up.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ads/HouseAdverts.h"
#include "effects/looks.h"
#include "menus/DesktopSettings.h"
#include "platform/ads/house_network.h"
#include "platform/app/game_app.h"
#include "platform/app/script.h"
#include "platform/core/result.h"
#include "platform/core/scene.h"
#include "platform/core/storage.h"
#include "race/Autopilot.h"
#include "race/level_data.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "state/save_file.h"

namespace {

// The start scene for both --level and --mode. apply() fills it in after check() has finished, so
// this name does not go through the hasScene() test that a --scene name gets.
constexpr const char* kLevelScene = "Varnok_Levels";
// Small enough for an int, so the cast in check() cannot lose digits.
constexpr int kMaxBenchFrames = 10'000'000;
// One day of game time. The error text in check() spells the number out, so the two have to change
// together.
constexpr double kMaxMonkeySeconds = 86'400;

// What the command line says, as written. Values stay text until they are checked: CLI11 would
// read "010" as octal and "-1" as a huge unsigned number, and the check names the option that
// is wrong. An option given with no value holds an empty text.
struct CommandLine {
    // Filled by main once parsing has succeeded; check() reads it to name the option that
    // conflicts with --dump-save.
    std::vector<std::string> given;  // long names of the options given, in order
    bool headless = false;
    std::optional<std::string> script;
    std::optional<std::string> dataDir;
    std::optional<std::string> seed;
    std::optional<std::string> scene;
    std::optional<std::string> level;
    std::optional<std::string> mode;
    bool autopilot = false;
    bool photoMode = false;
    bool realtime = false;
    std::optional<std::string> seconds;
    std::optional<std::string> benchFrames;
    std::optional<std::string> monkey;
    std::optional<std::string> dumpSave;
};

// A checked command line: what main applies.
struct StartPlan {
    // check() writes the start scene here for --scene, and apply() writes it for --level and
    // --mode.
    engine::AppOptions app;
    int level = 0;  // 0: no level asked for
    bool freeDrive = false;
    bool autopilot = false;
    bool photoMode = false;
    std::optional<std::string> dumpSave;  // set: print this save file and do nothing else
};

// The refused combinations are written out by hand here and enforced in check(), so a new rule
// needs both places. The "save" and "ads" commands listed are the ones main registers in its
// addScriptCommands hook.
constexpr const char* kFooter = R"(Script commands, one a line:
  wait SECONDS, waitreal SECONDS, wait-net, key NAME, hold NAME SECONDS, click NAME,
  type NAME TEXT, print NAME, capture FILE, save, scene, quit, and
  ads ready|none|fail|normal|watch|close|state

Photo mode keys: P all but stops time, R restarts it, S saves a picture four times the
window's size into the data directory.

The data directory defaults to $XDG_DATA_HOME/varnok, or ~/.local/share/varnok.
Conflicting options are refused: --level with --mode, --scene with --level or --mode,
--realtime without --headless, --monkey without --headless or with --script, --seconds or
--bench-frames, and --dump-save with any other option.

Exit status: 0 when the game ends normally, 1 when it cannot start (a wrong command line
included), 2 for a script error.)";

// Declares every option on `app`, reading into `line`; --help is written from these.
void describeOptions(CLI::App& app, CommandLine& line, int levelCount) {
    // CLI11 reports --help and --version by throwing from parse(), and main turns those two into a
    // normal exit.
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("--version", std::string("varnok ") + VARNOK_VERSION,
                         "print the version and exit");
    app.footer(kFooter);
    app.get_formatter()->column_width(22);
    // A value is optional to CLI11 so that a missing one is caught by the check, and the option
    // after it ("--level --mode free") is not taken for the value.
    auto value = [&](const char* name, std::optional<std::string>& into, const char* type,
                     std::string help) {
        // With "--level --mode free" the level becomes an empty text and the mode "free"; check()
        // then answers that --level needs a number.
        app.add_option(name, into, std::move(help))->type_name(type)->expected(0, 1);
    };
    app.add_flag("--headless", line.headless,
                 "run with no window, sound or input devices (for tests and simulation)");
    value("--script", line.script, "FILE",
          "drive the game with a script of commands, one a line (see below)");
    value("--data-dir", line.dataDir, "DIR", "keep the save files, preferences and log in DIR");
    value("--seed", line.seed, "N", "seed the random numbers, for reproducible runs");
    value("--scene", line.scene, "NAME", "start in the scene NAME instead of the main menu");
    value("--level", line.level, "N",
          "start level N (1 to " + std::to_string(levelCount) +
              ") of the level scene with the selected vehicle");
    value("--mode", line.mode, "free", "start free driving in the level scene");
    app.add_flag("--autopilot", line.autopilot,
                 "let the autopilot drive the player's car whenever the level scene runs");
    app.add_flag("--photo-mode", line.photoMode, "add the screenshot keys to the race scenes");
    app.add_flag("--realtime", line.realtime,
                 "with --headless: run at real speed instead of as fast as possible");
    value("--seconds", line.seconds, "S", "stop after S seconds of game time");
    value("--bench-frames", line.benchFrames, "N",
          "stop after N frames and print the frames per second");
    value("--monkey", line.monkey, "SECONDS",
          "with --headless: press random buttons, keys and gamepad inputs for SECONDS of game "
          "time (a quit starts the game over); --seed picks the inputs");
    value("--dump-save", line.dumpSave, "FILE",
          "print a save file as JSON and exit (status 1 if it cannot be read)");
}

// The one-line reason CLI11 refused the command line.
std::string parseFailure(const CLI::App& app, const CLI::ParseError& e) {
    // Leftover words are sorted by their first character: "--foo" becomes "unknown option --foo"
    // and "foo" becomes "unexpected argument foo". Only the first one is reported.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        std::vector<std::string> extras = app.remaining();
        if (!extras.empty()) {
            const std::string& first = extras.front();
            return (first.starts_with('-') ? "unknown option " : "unexpected argument ") + first;
        }
    }
    // "--seed 1 --seed 2" ends up here, with a count of 2 on an option that takes at most one
    // value. Options that take no value have an expected maximum of 0 and are passed over. A
    // mismatch with no such repeat falls through to CLI11's own wording.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        for (const CLI::Option* opt : app.get_options())
            if (opt->count() > 1 && opt->get_expected_max() > 0)
                return opt->get_name() + " is given more than once";
    }
    return e.what();
}

// True only if the whole text is an unsigned decimal number that fits 64 bits. "010" gives 10;
// "-1", " 5", an empty text and an overflowing number fail. "5x" fails too, but has already put 5
// into `out`, so the result counts only when this returns true.
bool parseDecimal(std::string_view s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The wrong value, for a message: ", not "abc"", or nothing when the value is missing.
std::string notText(const std::string& value) {
    return value.empty() ? std::string() : ", not \"" + value + "\"";
}

// Walks the scene indices from 0 until nameOf() gives an empty name, which marks the end of the
// list.
std::string sceneList() {
    std::string list;
    for (int i = 0; !engine::SceneManager::nameOf(i).empty(); ++i)
        list += (i ? ", " : "") + engine::SceneManager::nameOf(i);
    return list;
}

// Checks the whole command line; the scenes must be registered. The first fault found is the
// error, worded as a reason.
engine::Result<StartPlan> check(const CommandLine& line, int levelCount) {
    auto fail = [](std::string why) { return engine::Error{std::move(why)}; };
    // Values are checked first, option by option, then the combinations, and last whether the
    // scene exists. "--level 0 --mode free" is therefore refused for its level number, not for the
    // conflict.
    StartPlan plan;

    // Printing a save stands alone, so this branch returns before any other option is looked at.
    // `given` holds "--dump-save" itself as well, which the loop has to skip.
    if (line.dumpSave) {
        for (const std::string& name : line.given)
            if (name != "--dump-save")
                return fail(
                    "--dump-save prints a save file and exits; it cannot be combined with " + name);
        if (line.dumpSave->empty()) return fail("--dump-save needs a file");
        plan.dumpSave = *line.dumpSave;
        return plan;
    }

    // Handles the options whose value is free text. An absent option leaves the default in `into`
    // untouched, a present but empty one is an error, and no error comes back as nullopt.
    auto text = [&](const std::optional<std::string>& v, const char* name, const char* what,
                    std::string& into) -> std::optional<engine::Error> {
        if (!v) return std::nullopt;
        if (v->empty()) return fail(std::string(name) + " needs " + what);
        into = *v;
        return std::nullopt;
    };
    if (auto e = text(line.script, "--script", "a file", plan.app.scriptPath)) return *e;
    if (auto e = text(line.dataDir, "--data-dir", "a directory", plan.app.dataDir)) return *e;
    if (auto e = text(line.scene, "--scene", "a scene name", plan.app.startScene)) return *e;

    // Shared by the whole-number options below; each one parses into it and uses it at once, and a
    // failed parse returns from check().
    uint64_t n = 0;
    if (line.seed) {
        if (!parseDecimal(*line.seed, n))
            return fail("--seed needs a whole number" + notText(*line.seed));
        plan.app.seed = n;
    }
    if (line.level) {
        // Comes before the range test, which would otherwise ask for a level from 1 to 0.
        if (levelCount < 1) return fail("--level: there are no numbered level files");
        // The range is tested on the full 64-bit number, before the cast to int, so a huge number
        // cannot wrap round into a valid level.
        if (!parseDecimal(*line.level, n) || n < 1 || n > static_cast<uint64_t>(levelCount))
            return fail("--level needs a level number from 1 to " + std::to_string(levelCount) +
                        notText(*line.level));
        plan.level = static_cast<int>(n);
    }
    if (line.mode) {
        if (*line.mode != "free") return fail("--mode knows only \"free\"" + notText(*line.mode));
        plan.freeDrive = true;
    }
    if (line.seconds) {
        const std::string& s = *line.seconds;
        double secs = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), secs);
        // from_chars also reads "inf" and "nan" as numbers, so the finite test is needed to refuse
        // them. "2.5" and "1e3" pass; "5s" fails because the parse stops before the end, and "0"
        // and "-1" fail the last test.
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(secs) || secs <= 0)
            return fail("--seconds needs a number of seconds greater than 0" + notText(s));
        plan.app.maxSeconds = secs;
    }
    // The same parse as for --seconds, with an upper limit added.
    if (line.monkey) {
        const std::string& s = *line.monkey;
        double secs = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), secs);
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(secs) || secs <= 0 ||
            secs > kMaxMonkeySeconds)
            return fail("--monkey needs a number of seconds greater than 0 and at most 86400" +
                        notText(s));
        plan.app.monkeySeconds = secs;
    }
    if (line.benchFrames) {
        if (!parseDecimal(*line.benchFrames, n) || n < 1 || n > kMaxBenchFrames)
            return fail("--bench-frames needs a number of frames from 1 to " +
                        std::to_string(kMaxBenchFrames) + notText(*line.benchFrames));
        plan.app.benchFrames = static_cast<int>(n);
    }

    // From here on each value has passed its own check, so the messages can quote the level and
    // the mode without meeting an empty text.
    if (line.level && line.mode)
        return fail("--level " + *line.level + " plays a numbered level and --mode " + *line.mode +
                    " plays free drive; give one of them");
    // Without this, apply() would silently replace the scene asked for with the level scene.
    if (line.scene && (line.level || line.mode))
        return fail(std::string("--scene cannot be combined with ") +
                    (line.level ? "--level" : "--mode") + ", which starts the level scene itself");
    if (line.realtime && !line.headless)
        return fail("--realtime needs --headless (a window always runs in real time)");
    if (line.monkey && !line.headless)
        return fail("--monkey needs --headless (random input is a soak, not a way to play)");
    // Names just one conflicting option, in the order script, seconds, bench frames, even if
    // several were given.
    if (line.monkey && (line.script || line.seconds || line.benchFrames))
        return fail(std::string("--monkey cannot be combined with ") +
                    (line.script    ? "--script"
                     : line.seconds ? "--seconds"
                                    : "--bench-frames") +
                    ": it gives the input and the length of the run itself");
    // Needs the scenes to be registered already; otherwise every name would be refused and the
    // list in the message would be empty.
    if (line.scene && !engine::SceneManager::hasScene(*line.scene))
        return fail("no scene named \"" + *line.scene + "\"; the scenes are " + sceneList());

    // These flags carry no value of their own to check, so they are copied over once nothing has
    // been refused.
    plan.app.headless = line.headless;
    plan.app.realtime = line.realtime;
    plan.autopilot = line.autopilot;
    plan.photoMode = line.photoMode;
    return plan;
}

// Sets up what the checked command line asks for, before the game runs.
void apply(StartPlan& plan) {
    // Level numbers start at 1, so 0 can stand for none. check() refuses --level together with
    // --mode, so at most one of this block and the next runs.
    if (plan.level) {
        MConstants::CurrentLevelNumber = plan.level;
        MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
        plan.app.startScene = kLevelScene;
        scenes::startLevelDirectly();
    }
    if (plan.freeDrive) {
        MConstants::CurrentGameMode = MConstants::GAME_MODES::FREE;
        plan.app.startScene = kLevelScene;
    }
    // Both switches are only ever turned on here; without the option they keep the value they
    // already have.
    if (plan.autopilot) Autopilot::enabled = true;
    if (plan.photoMode) effects::setPhotoMode(true);
}

// Reads, decodes and prints one save file and returns the exit status. Errors go to stderr, so
// stdout carries nothing but the JSON and can be piped.
int dumpSave(const std::string& path) {
    auto bytes = engine::Storage::readFile(path, 16u << 20);
    if (!bytes) {
        std::cerr << "varnok: " << bytes.error() << "\n";
        return 1;
    }
    // Reading and decoding fail separately: a file that cannot be read gives the storage error as
    // it is, while one that reads but does not decode is named along with the decoder's reason.
    auto record = decodeSave(*bytes);
    if (!record) {
        std::cerr << "varnok: " << path << " is not a readable save file: " << record.error()
                  << "\n";
        return 1;
    }
    std::cout << toJson(*record) << "\n";
    return 0;
}

}  // namespace

// The order matters throughout: the level count goes into the help text, parsing comes before the
// check, and the check passes before apply() changes any game state. runGame() then does the rest
// through the hooks.
int main(int argc, char** argv) {
    const int levelCount = level::numberedLevelCount();
    CommandLine line;
    CLI::App cli(
        "Varnok, a stunt-driving game. With no options it opens a window on the main menu.",
        "varnok");
    describeOptions(cli, line, levelCount);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive as exceptions with the success code; exit() prints their
        // text and returns 0. Real errors get the one-line message below and status 1.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return cli.exit(e);  // --help or --version
        std::cerr << "varnok: " << parseFailure(cli, e) << " (see varnok --help)\n";
        return 1;
    }
    // parse_order() holds just the options that were present on the command line, which is what
    // the --dump-save conflict test needs.
    for (const CLI::Option* opt : cli.parse_order()) line.given.push_back(opt->get_name());

    // Has to come before check(), which looks up the --scene name among the registered scenes.
    scenes::registerAll();
    engine::Result<StartPlan> plan = check(line, levelCount);
    if (!plan) {
        std::cerr << "varnok: " << plan.error() << "\n";
        return 1;
    }
    // Leaves before apply() and runGame(), so printing a save neither changes the game's settings
    // nor starts the game.
    if (plan->dumpSave) return dumpSave(*plan->dumpSave);
    apply(*plan);
    // Copied after apply(), since that is where --level and --mode set the start scene; an earlier
    // copy would miss it.
    engine::AppOptions options = plan->app;

    engine::AppHooks hooks;
    hooks.beforeDevices = [] { DesktopSettings::load(); };
    // The first start picks a graphics quality for the machine; later starts keep the stored one.
    hooks.afterDevices = [](const auto& probe) {
        // Asked before probe() is called, so a start with a stored quality does not probe the
        // machine at all.
        if (DesktopSettings::qualityStored()) return;
        // The probe may give no result; then this hook takes no quality.
        if (std::optional<engine::MachineProbe> machine = probe()) {
            engine::QualityPick pick = engine::pickQuality(*machine);
            DesktopSettings::takeMachineQuality(pick.quality, pick.reason);
        }
    };
    hooks.beforeFirstScene = [headless = options.headless] {
        MConstants::loadSettings();
        HouseAdverts::install(headless);
    };
    // A command reports failure by returning a text and success by returning nullopt.
    hooks.addScriptCommands = [](engine::ScriptRunner& runner) {
        // Despite its name this writes no file: it prints the progress record in memory as JSON,
        // through the same toJson() that --dump-save uses.
        runner.addCommand("save",
                          [](const std::vector<std::string>& args,
                             std::ostream& out) -> std::optional<std::string> {
                              if (!args.empty()) return std::string("\"save\" takes no arguments");
                              // A script can run this while no controller exists, and the record
                              // below is read through that pointer.
                              if (!PlayerDataController::Instance)
                                  return std::string("no progress record is loaded");
                              out << toJson(PlayerDataController::Instance->playerData) << "\n";
                              return std::nullopt;
                          });
        runner.addCommand("ads", engine::ads::HouseAdNetwork::runCommand);
    };
    // The result becomes the exit status of the process.
    return engine::runGame(options, hooks);
}

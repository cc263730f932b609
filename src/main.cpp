// Varnok: argument parsing and the start of the frame loop.
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "ads/HouseAdverts.h"
#include "effects/looks.h"
#include "platform/ads/house_network.h"
#include "platform/app/game_app.h"
#include "platform/app/script.h"
#include "platform/core/storage.h"
#include "race/Autopilot.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "state/save_file.h"

namespace {

constexpr const char* kHelp = R"(Usage: varnok [options]

Varnok, a stunt-driving game. With no options it opens a window on the main menu.

Options:
  --headless            run with no window, sound or input devices (for tests and simulation)
  --script FILE         drive the game with a script of commands, one a line:
                          wait SECONDS, waitreal SECONDS, key NAME, hold NAME SECONDS,
                          click NAME, type NAME TEXT,
                          print NAME, save, scene, quit, and
                          ads ready|none|fail|normal|watch|close|state
  --data-dir DIR        keep the save files, preferences and log in DIR
                        (default: $XDG_DATA_HOME/varnok, or ~/.local/share/varnok)
  --seed N              seed the random numbers, for reproducible runs
  --scene NAME          start in the scene NAME instead of the main menu
  --level N             start level N (1 to 15) of the level scene with the selected vehicle
  --mode free           start free driving in the level scene
  --autopilot           let the autopilot drive the player's car in the level scene
  --photo-mode          add the screenshot keys to the race scenes: P all but stops time,
                        R restarts it, S saves a picture four times the window's size
                        into the data directory
  --realtime            with --headless: run at real speed instead of as fast as possible
  --seconds S           stop after S seconds of game time
  --bench-frames N      stop after N frames and print the frames per second
  --dump-save FILE      print a save file as JSON and exit (status 1 if it cannot be read)
  --help                show this help

Exit status: 0 when the game ends normally, 1 when it cannot start, 2 for a script error.
)";

bool parseUnsigned(std::string_view s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int dumpSave(const std::string& path) {
    auto bytes = engine::Storage::readFile(path, 16u << 20);
    if (!bytes) {
        std::cerr << "varnok: " << bytes.error() << "\n";
        return 1;
    }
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

int main(int argc, char** argv) {
    engine::AppOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "varnok: " << arg << " needs " << what << "\n";
                std::exit(1);
            }
            return argv[++i];
        };
        uint64_t n = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--script") {
            options.scriptPath = value("a file");
        } else if (arg == "--data-dir") {
            options.dataDir = value("a directory");
        } else if (arg == "--seed") {
            if (!parseUnsigned(value("a number"), n)) {
                std::cerr << "varnok: --seed needs a whole number\n";
                return 1;
            }
            options.seed = n;
        } else if (arg == "--scene") {
            options.startScene = value("a scene name");
        } else if (arg == "--level") {
            if (!parseUnsigned(value("a level number"), n) || n < 1 || n > 15) {
                std::cerr << "varnok: --level needs a level number from 1 to 15\n";
                return 1;
            }
            MConstants::CurrentLevelNumber = static_cast<int32_t>(n);
            MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
            options.startScene = "Varnok_Levels";
            scenes::startLevelDirectly();
        } else if (arg == "--mode") {
            std::string_view mode = value("a mode");
            if (mode != "free") {
                std::cerr << "varnok: --mode knows only \"free\"\n";
                return 1;
            }
            MConstants::CurrentGameMode = MConstants::GAME_MODES::FREE;
            options.startScene = "Varnok_Levels";
        } else if (arg == "--autopilot") {
            Autopilot::enabled = true;
        } else if (arg == "--photo-mode") {
            effects::setPhotoMode(true);
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--seconds") {
            if (!parseUnsigned(value("a number"), n)) {
                std::cerr << "varnok: --seconds needs a whole number\n";
                return 1;
            }
            options.maxSeconds = static_cast<double>(n);
        } else if (arg == "--bench-frames") {
            if (!parseUnsigned(value("a number"), n) || n == 0 || n > 10'000'000) {
                std::cerr << "varnok: --bench-frames needs a positive number\n";
                return 1;
            }
            options.benchFrames = static_cast<int>(n);
        } else if (arg == "--dump-save") {
            return dumpSave(value("a file"));
        } else {
            std::cerr << "varnok: unknown option " << arg << " (see varnok --help)\n";
            return 1;
        }
    }

    scenes::registerAll();
    engine::AppHooks hooks;
    hooks.beforeFirstScene = [headless = options.headless] {
        MConstants::loadSettings();
        HouseAdverts::install(headless);
    };
    hooks.addScriptCommands = [](engine::ScriptRunner& runner) {
        runner.addCommand("save",
                          [](const std::vector<std::string>& args,
                             std::ostream& out) -> std::optional<std::string> {
                              if (!args.empty()) return std::string("\"save\" takes no arguments");
                              if (!PlayerDataController::Instance)
                                  return std::string("no progress record is loaded");
                              out << toJson(PlayerDataController::Instance->playerData) << "\n";
                              return std::nullopt;
                          });
        runner.addCommand("ads", engine::ads::HouseAdNetwork::runCommand);
    };
    return engine::runGame(options, hooks);
}

/*
 * Takes the game from start-up to exit, and picks a graphics quality from a look at the machine.
 * runGame sets up storage, settings, a window or headless backend and an optional script, loads
 * the first scene and then loops. In each pass script and random input come first, then the
 * backend's events, one Runtime frame, and the checks of frame and time limits. Runtime reaches
 * the backend through the input and render hooks set here. In a run with a frame limit BenchStats
 * is told the end of each frame, and its line is printed before shutdown begins.
 */
#include "platform/app/game_app.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/ads/mediation.h"
#include "platform/app/backend.h"
#include "platform/app/monkey.h"
#include "platform/app/script.h"
#include "platform/core/app.h"
#include "platform/core/display.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/storage.h"
#include "platform/net/http.h"

namespace engine {

namespace {

// The fixed workload of the machine probe takes about 2 ms on the processors the game is
// played on; past this a software renderer cannot hold 60 frames a second at Medium, nor a
// graphics card feed High.
constexpr double kSlowWorkMs = 6.0;

bool softwareRenderer(const std::string& renderer) {
    std::string name = renderer;
    // The parameter is an unsigned char because std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A match anywhere in the name is enough, so "llvmpipe (LLVM 15.0.7, 256 bits)" counts in
    // spite of the details after the first word.
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

// An empty renderer name is treated as software, so an unidentified machine never gets High. With
// 8 cores and 7.5 ms, llvmpipe is slow (7.5 > 6.0) and gets Low, while a graphics card with the
// same figures gets Medium. Exactly 6.0 ms is not slow; a single core is, however quick.
QualityPick pickQuality(const MachineProbe& probe) {
    const bool software = probe.renderer.empty() || softwareRenderer(probe.renderer);
    const bool slow = probe.workMs > kSlowWorkMs || probe.cores < 2;
    QualityPick pick;
    if (software)
        pick.quality = slow ? GraphicsQuality::Low : GraphicsQuality::Medium;
    else
        pick.quality = slow ? GraphicsQuality::Medium : GraphicsQuality::High;
    char figures[96];
    // Only the two numbers go through the fixed buffer, and snprintf cuts them to fit; the
    // renderer's name can be of any length and is joined as a std::string.
    std::snprintf(figures, sizeof figures, "%d cores, test %.1f ms", probe.cores, probe.workMs);
    std::string what = probe.renderer.empty() ? std::string("unknown renderer")
                       : software             ? "software renderer " + probe.renderer
                                              : probe.renderer;
    pick.reason = what + ", " + figures + (slow ? ", slow" : "");
    return pick;
}

// Both arguments must not decrease from call to call, since the figures are differences. With
// frames ending at 0.99, 1.005 and 1.035 s, the last two count as settled; they took 15 and 30 ms,
// so slow_ becomes 1 and longest_ 0.030.
void BenchStats::frameEnded(double at, double cpuSeconds) {
    ++frames_;
    if (frames_ == kWarmUpFrames) warmedUpAt_ = at;
    if (at <= kSettleSeconds) {
        // Overwritten by each early frame, so it ends up as the processor time at the last frame
        // within the first second, the same moment from which the first settled frame is timed.
        settledCpuFrom_ = cpuSeconds;
    } else {
        const double took = at - lastAt_;
        ++settled_;
        if (took > kSlowFrameSeconds) ++slow_;
        longest_ = std::max(longest_, took);
    }
    lastAt_ = at;
    cpuNow_ = cpuSeconds;
}

std::string BenchStats::line(double firstFrameSeconds) const {
    char text[320];
    int n = std::snprintf(text, sizeof text, "bench: %d frames in %.2f s, %.1f fps", frames_,
                          lastAt_, lastAt_ > 0 ? frames_ / lastAt_ : 0.0);
    auto add = [&](const char* format, auto... values) {
        // snprintf returns the length the whole text would have had, so n can pass the end of the
        // buffer; this test then drops further parts instead of writing beyond it.
        if (n >= 0 && n < int(sizeof text))
            n += std::snprintf(text + n, sizeof text - size_t(n), format, values...);
    };
    // Frames and time are both counted from the end of frame 60: 600 frames ending at 10.02 s,
    // with frame 60 at 1.02 s, give 540 / 9.00 = 60.0 fps. The part is left out for runs of 120
    // frames or fewer.
    const double steady = lastAt_ - warmedUpAt_;
    if (frames_ > 2 * kWarmUpFrames && steady > 0)
        add("; steady %.1f fps after the first %d", (frames_ - kWarmUpFrames) / steady,
            kWarmUpFrames);
    if (settled_ > 0)
        add("; over 20 ms %.1f %%, longest %.1f ms", 100.0 * slow_ / settled_, 1000 * longest_);
    else
        add("; no frames after the first second");
    add(", first frame %.2f s", firstFrameSeconds);
    if (settled_ > 0) add(", cpu %.1f ms/frame", 1000 * (cpuNow_ - settledCpuFrom_) / settled_);
    return text;
}

namespace {

/// Processor seconds the process has used, user and system.
double cpuSeconds() {
    rusage use{};
    // RUSAGE_SELF adds up all threads of the process, so the processor time per frame can be
    // longer than the frame itself.
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

/// Seconds since the process started (to the kernel's clock tick, 10 ms), or -1 when the
/// system does not say.
double secondsSinceLaunch() {
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, start time in clock ticks since boot; the command name (field 2) may hold
    // spaces, so count from its closing parenthesis.
    const size_t close = all.rfind(')');
    // A file that could not be read leaves an empty string and ends here too.
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    // The text now begins at field 3, so this discards fields 3 to 21 and leaves the stream at
    // field 22.
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    timespec now{};
    // The start time counts from boot with suspended time included, so the clock must include it
    // too; CLOCK_MONOTONIC would fall behind after a suspend.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) return -1;
    // At 100 ticks a second, a start at tick 250000 is 2500 s after boot; at 2500.21 s the result
    // is 0.21.
    return double(now.tv_sec) + now.tv_nsec / 1e9 - double(startTicks) / ticksPerSecond;
}

}  // namespace

int runGame(const AppOptions& options, const AppHooks& hooks) {
    // The path of the log file is built from this directory, so it is set first. A failure here
    // ends the run, while a log file that cannot be opened only gives a warning.
    if (Status s = Storage::setDataDir(options.dataDir); !s) {
        std::cerr << "varnok: " << s.error() << "\n";
        return 1;
    }
    if (!log::openFile(Storage::dataDir() + "/varnok.log"))
        log::warn("cannot write the log file in " + Storage::dataDir());
    Settings::load();
    Prefs::load();
    // The build's display defaults; the player's own choices come in beforeDevices.
    Display::setFullscreen(Settings::getBool("fullscreen"));
    Display::setVsync(Settings::getBool("vsync"));
    if (hooks.beforeDevices) hooks.beforeDevices();
    // The optional keeps "no seed" apart from seed 0, which is a valid, repeatable choice.
    if (options.seed)
        Random::seed(*options.seed);
    else
        Random::seedRandomly();

    std::unique_ptr<Backend> backend;
    if (options.headless) {
        backend = makeHeadlessBackend(options.realtime);
    } else {
        std::string why;
        backend = makeWindowBackend(why);
        if (!backend) {
            std::cerr << "varnok: cannot open a window (" << why
                      << "). Without a display, run it headless: varnok --headless "
                         "[--script FILE] [--data-dir DIR]\n";
            return 1;
        }
    }

    // The probe refers to the local backend, so a hook must not keep it for use after runGame has
    // returned.
    if (hooks.afterDevices) hooks.afterDevices([&] { return backend->probeMachine(); });

    std::optional<ScriptRunner> script;
    if (!options.scriptPath.empty()) {
        script.emplace(std::cout);
        if (hooks.addScriptCommands) hooks.addScriptCommands(*script);
        // Loading only splits the file into words; an unknown command is reported when its line is
        // reached, not here.
        if (Status s = script->loadFile(options.scriptPath); !s) {
            std::cerr << "varnok: " << s.error() << "\n";
            return 2;
        }
    }

    if (hooks.beforeFirstScene) hooks.beforeFirstScene();
    Runtime::setInputHook([&](float dt) { backend->readInput(dt); });
    Runtime::setRenderHook([&] { backend->render(); });

    std::string first = options.startScene.empty() ? SceneManager::nameOf(0) : options.startScene;
    if (!SceneManager::hasScene(first)) {
        std::cerr << "varnok: no scene named \"" << first << "\"\n";
        return 1;
    }
    Runtime::loadSceneNow(first);

    std::optional<Monkey> monkey;
    if (options.monkeySeconds > 0) monkey.emplace(options.seed.value_or(0) ^ 0x6d6f6e6b6579ull);
    // A monkey run takes its limit from monkeySeconds and ignores maxSeconds.
    const double stopAt = monkey ? options.monkeySeconds : options.maxSeconds;

    int status = 0;
    int frames = 0;
    BenchStats bench;
    double firstFrameSeconds = 0;
    auto benchStart = std::chrono::steady_clock::now();
    for (;;) {
        // A quit asked for during a frame is seen here, after that frame has been counted. With a
        // monkey it leads to a reload of the first scene instead of the end.
        if (Runtime::quitRequested()) {
            if (!monkey) break;
            monkey->restartAfterQuit(first);
        }
        if (monkey) monkey->beforeFrame();
        if (script) {
            // Runs ahead of the frame, so that the frame below sees the script's input. Once the
            // script has finished, no further frame is run.
            ScriptRunner::State st = script->beforeFrame();
            if (st == ScriptRunner::State::Failed) {
                std::cerr << "varnok: " << script->error() << "\n";
                status = 2;
                break;
            }
            if (st == ScriptRunner::State::Finished) break;
        }
        if (!backend->pumpEvents()) break;  // the window was closed
        Runtime::frame(backend->frameSeconds());
        ++frames;
        if (options.benchFrames > 0) {
            if (frames == 1) firstFrameSeconds = secondsSinceLaunch();
            bench.frameEnded(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - benchStart)
                    .count(),
                cpuSeconds());
            if (frames >= options.benchFrames) break;
        }
        // Game time can run slower than real time or stand still, hence the second limit: a 60 s
        // soak ends after 600 s of real time at the latest.
        if (stopAt > 0 && Time::time() >= stopAt) break;
        // A soak held in a slowed-down screen still ends: at ten times its length in real time.
        if (monkey && Time::realTime() >= 10 * stopAt) break;
        backend->waitForNextFrame();
    }
    if (options.benchFrames > 0) std::cout << bench.line(firstFrameSeconds) << "\n";
    // The script's own quit command sets the state to Finished, so Running here means that the
    // game quit before the script was through.
    if (script && Runtime::quitRequested() && script->state() == ScriptRunner::State::Running)
        std::cout << "quit: the game ended itself\n";
    if (monkey) {
        std::cout << monkey->summary() << "\n";
        for (const std::string& path : monkey->refusals()) {
            std::cerr << "varnok: the visible button " << path << " refused a click\n";
            status = 2;
        }
    }
    log::info("Application quit");
    // The hooks refer to the local backend, so they are cleared before it is destroyed. The log is
    // closed last, so that messages from the steps before still reach the file.
    Runtime::setInputHook(nullptr);
    Runtime::setRenderHook(nullptr);
    Runtime::shutdown();
    // Transfers still under way are dropped; this returns within a second.
    net::Http::shutdown();
    backend.reset();
    log::closeFile();
    return status;
}

}  // namespace engine

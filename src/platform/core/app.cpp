/*
 * Checks web addresses and hands accepted ones to a replaceable opener, and passes quit requests
 * on to Runtime. openURL filters first, then records, logs and opens, so an opener reached through
 * it sees only addresses that passed isOpenableUrl. The opener and the list of opened addresses
 * live in one shared state without a lock. Until another opener is installed, a RecordingUrlOpener
 * is in place.
 */
#include "platform/core/app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/runtime.h"

extern char** environ;

namespace engine {
namespace {

struct AppState {
    std::unique_ptr<UrlOpener> opener = std::make_unique<RecordingUrlOpener>();
    std::vector<std::string> opened;
};

AppState& appState() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static AppState s;
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    // Keeps s[i] in range below. Only s is lowered, so the prefix must be given in lower case.
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

/// The address as it may appear in the log: control characters shown as '?', cut at 200.
std::string printable(std::string_view url) {
    std::string out;
    for (char ch : url.substr(0, 200)) {
        auto c = static_cast<unsigned char>(ch);
        out += (c < 0x20 || c == 0x7f) ? '?' : ch;
    }
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

void DesktopUrlOpener::open(const std::string& url) {
    // The address goes to the opener as one argument; no shell ever sees it. It starts with
    // http:// or https:// (checked before), so it cannot be taken for an option.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. pid is used only after a zero result.
    if (rc != 0) {
        log::warn("could not start xdg-open to open a web page");
        return;
    }
    // Reap it off the main thread so the frame loop never waits for the browser.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would stay a zombie. The exit status is dropped.
        waitpid(pid, &status, 0);
    }).detach();
}

void Application::quit() {
    Runtime::requestQuit();
}
bool Application::isQuitting() {
    return Runtime::quitRequested();
}

bool Application::isOpenableUrl(std::string_view url) {
    if (url.size() > 2048) return false;
    size_t hostStart;
    if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        // Refusing everything up to 0x20 also rules out an embedded NUL, so c_str() later passes
        // the whole address. Bytes from 0x80 up are accepted.
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    }
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string_view host =
        url.substr(hostStart, hostEnd == std::string_view::npos ? std::string_view::npos
                                                                : hostEnd - hostStart);
    if (host.empty() || host[0] == '-' || host[0] == '@') return false;
    return true;
}

bool Application::openURL(std::string_view url) {
    if (!isOpenableUrl(url)) {
        log::warn("Refused to open \"" + printable(url) + "\": only http and https addresses open");
        return false;
    }
    AppState& s = appState();
    std::string u(url);
    // Recorded before opening, so the entry stays even if the opener fails; true means handed
    // over, not shown.
    s.opened.push_back(u);
    log::info("Opening " + u);
    s.opener->open(u);
    return true;
}

void Application::setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    // Null selects the recorder, so openURL can call the opener without a check.
    appState().opener = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

const std::vector<std::string>& Application::openedUrls() {
    // A reference to the live list: later openURL calls extend it and resetForTest empties it.
    return appState().opened;
}

void Application::resetForTest() {
    appState().opener = std::make_unique<RecordingUrlOpener>();
    appState().opened.clear();
}

namespace {
// The constant exists so that the registration runs during static initialisation.
const bool kReset =
    ProgramReset::add("Application", {}, &Application::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine

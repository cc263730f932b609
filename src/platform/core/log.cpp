/*
 * Sends each line to up to three places, each switched on separately: standard error, an open file
 * and a capture in memory. The state is a function-local static built on first use, so logging
 * works even while other static objects are being initialised.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include "platform/core/program_reset.h"

namespace engine::log {
namespace {

struct State {
    FILE* file = nullptr;
    bool toStderr = true;
    bool capturing = false;
    std::vector<std::string> lines;
};

State& state() {
    static State s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}

}  // namespace

void write(LogLevel level, std::string_view line) {
    State& s = state();
    if (s.toStderr) {
        // A string_view need not end in a null character, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
        // Flushed per line so that the text is already out if the program aborts next, as
        // abortOnAssert does.
        std::fflush(s.file);
    }
    // Captured without the prefix: an error "disk full" is kept as "disk full", and capturedLine
    // must be asked for that.
    if (s.capturing) s.lines.emplace_back(line);
}

bool openFile(const std::string& path) {
    // The old file is closed first, so a failed open leaves no log file at all.
    closeFile();
    state().file = std::fopen(path.c_str(), "a");
    return state().file != nullptr;
}

void closeFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void setStderr(bool on) {
    state().toStderr = on;
}

void startCapture() {
    state().capturing = true;
    state().lines.clear();
}

std::vector<std::string> captured() {
    return state().lines;
}

void stopCapture() {
    state().capturing = false;
    state().lines.clear();
}

bool capturedLine(std::string_view line) {
    const auto& lines = state().lines;
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void resetForTest() {
    closeFile();
    stopCapture();
}

namespace {
const bool kReset = ProgramReset::add("log", {}, &resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine::log

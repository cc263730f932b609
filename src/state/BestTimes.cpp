/*
 * Holds the best runs in one in-memory map that is filled from disk on first access and written
 * back whole after each change. Lookups and changes go through runs(), which calls load() when the
 * map has not been read yet. load() lets record_file::read try the file and its backup, with
 * readFrom() decoding whichever is tried. A program reset empties the map, so the next access
 * reads the disk again.
 */
#include "state/BestTimes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/storage.h"
#include "state/best_times_file.h"
#include "state/record_file.h"

using engine::Storage;

namespace {

// `loaded` is kept apart from `runs` because an empty map is also a valid result: without the
// flag, a player with no best times would cause a read on every lookup.
struct Store {
    bool loaded = false;
    BestRuns runs;
};

Store& memory() {
    static Store s;
    return s;
}

BestRuns& runs() {
    if (!memory().loaded) BestTimes::load();
    return memory().runs;
}

/// The runs in the file at `path`, or the reason it cannot be used.
engine::Result<BestRuns> readFrom(const std::string& path) {
    auto text = Storage::readText(path, 1u << 20);
    if (!text) return engine::Error{text.error()};
    return decodeBestTimes(*text, path);
}

engine::Status write(const BestRuns& all) {
    return Storage::writeTextAtomic(BestTimes::filePath(), encodeBestTimes(all),
                                    {.keepBackup = true});
}

}  // namespace

std::string BestTimes::levelKey(int n) {
    // Room for the longest int: 6 characters of prefix, 11 of number and the terminator make 18.
    // Two digits are a minimum, so 7 gives "level_07" and 100 gives "level_100".
    char key[24];
    std::snprintf(key, sizeof key, "level_%02d", n);
    return key;
}

std::string BestTimes::filePath() {
    return Storage::dataDir() + "/BestTimes.json";
}

void BestTimes::load() {
    Store& s = memory();
    s = Store{};
    // Set before the file is looked at, so a missing or unreadable file also counts as loaded and
    // is not tried again on every access.
    s.loaded = true;
    const std::string path = filePath();
    if (!Storage::fileExists(path)) return;
    // An unreadable file stays for the player (or a bug report); only it is lost.
    const auto source = record_file::read(
        path,
        {"The best times", "Best times restored from the backup", "Starting the best times afresh"},
        [&s](const std::string& p, std::string& why) {
            auto read = readFrom(p);
            if (!read) {
                why = read.error();
                return false;
            }
            s.runs = std::move(*read);
            return true;
        });
    // Writes the restored runs back at once, so that the main file is usable again at the next
    // start.
    if (source == record_file::Source::Backup)
        if (engine::Status w = write(s.runs); !w)
            engine::log::error("Could not save the best times: " + w.error());
}

const BestRun* BestTimes::find(std::string_view key) {
    auto it = runs().find(key);
    return it == runs().end() ? nullptr : &it->second;
}

bool BestTimes::beats(std::string_view key, int32_t timeMs) {
    const BestRun* best = find(key);
    // An equal time is no new best, and a time of zero or less is refused even when no run is kept
    // yet.
    return timeMs > 0 && (!best || timeMs < best->timeMs);
}

void BestTimes::store(const std::string& key, BestRun run) {
    // Replaces whatever is there without comparing, so callers ask beats() first.
    runs()[key] = std::move(run);
    if (engine::Status w = write(runs()); !w)
        engine::log::error("Could not save the best times: " + w.error());
}

std::string BestTimes::format(int32_t ms) {
    // Rounds before splitting, so the carry reaches the minutes: 59996 ms becomes 6000 hundredths
    // and prints "1:00.00", not "0:60.00". Negative times print as zero.
    const int32_t hundredths = (std::max(ms, 0) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

std::string BestTimes::formatDifference(int32_t ms) {
    // The sign is chosen after rounding: -4 ms rounds to 0 and prints "+0.00", while -1050 ms
    // gives 105 and prints "-1.05".
    const int32_t hundredths = (std::abs(ms) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%c%d.%02d", ms < 0 && hundredths > 0 ? '-' : '+',
                  hundredths / 100, hundredths % 100);
    return text;
}

namespace {
const bool kReset = engine::ProgramReset::add("BestTimes", {}, [] { memory() = Store{}; });
}  // namespace

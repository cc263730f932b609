// The best won run of every level and circuit: its time, the vehicle it was driven with and the
// time at each split (checkpoint or lap). Kept in "BestTimes.json" in the data directory, a file
// of its own beside the progress record, whose format other programs read and which stays as it
// is. Loaded on first use; every change is written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BestRun {
    /// Milliseconds from the start to the finish.
    int32_t timeMs = 0;
    /// The vehicle it was driven with, 1 to 5.
    int32_t vehicle = 1;
    /// Milliseconds from the start at each checkpoint or completed lap, in order; the last one
    /// is the finish.
    std::vector<int32_t> splitsMs;
    bool operator==(const BestRun&) const = default;
};

class BestTimes {
  public:
    /// The key of numbered level `n` (from 1): "level_01". A circuit's key is its scene's name.
    static std::string levelKey(int n);
    /// The best run kept under `key`, or nullptr. The pointer holds until the next change.
    static const BestRun* find(std::string_view key);
    /// True when a won run of `timeMs` is a new best under `key`: there is none yet, or it is
    /// faster than the one kept.
    static bool beats(std::string_view key, int32_t timeMs);
    /// Keeps `run` as the best under `key` and writes the file, replacing it whole and keeping
    /// the one before as "BestTimes.json.bak". A write that fails is logged; the run is still
    /// kept for the rest of the session.
    static void store(const std::string& key, BestRun run);

    /// "1:05.42": minutes, seconds and hundredths of a time in milliseconds.
    static std::string format(int32_t ms);
    /// "+0.42" behind, "-1.05" ahead, "+0.00" level: a difference in seconds and hundredths.
    static std::string formatDifference(int32_t ms);

    static std::string filePath();
    /// Reads the file of the current data directory (done on first use). A file that cannot be
    /// read is kept aside as "BestTimes.json.unreadable-<time>" and the log says why; the
    /// backup is used when it reads, otherwise the best times start afresh.
    static void load();
};

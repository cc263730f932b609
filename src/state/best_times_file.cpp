/*
 * Turns best runs into JSON text and back, with the limits enforced on the reading side.
 * encodeBestTimes expects runs that already keep them and writes in the map's key order.
 * decodeBestTimes tests each entry before adding it to the map, and returns the reader's error
 * instead of a partial result.
 */
#include "state/best_times_file.h"

#include <cctype>
#include <cmath>

#include "platform/core/json.h"

namespace {

constexpr int kFormat = 1;
constexpr float kLongestMs = 3600.0f * 1000;
constexpr size_t kMostSplits = 256;

/// A whole number of milliseconds between 1 and an hour, or a failure on `r`.
int32_t milliseconds(engine::json::Reader& r, float value, const char* what) {
    // A NaN passes the first two tests but fails the last, as it is unequal to itself. Whole
    // floats are exact up to 16,777,216, so the cast below loses nothing at up to 3,600,000.
    if (value < 1 || value > kLongestMs || std::floor(value) != value) {
        r.fail(std::string(what) + " must be a whole number of milliseconds up to an hour");
        return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

bool isRecordKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    // isalnum is undefined for negative values, which a plain char may hold for non-ASCII bytes;
    // hence the cast.
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::string encodeBestTimes(const BestRuns& runs) {
    using engine::json::Writer;
    Writer list = Writer::array();
    for (const auto& [key, run] : runs) {
        Writer splits = Writer::array();
        for (int32_t ms : run.splitsMs) splits.push(ms);
        Writer entry = Writer::object();
        entry.add("key", key).add("time", run.timeMs).add("vehicle", run.vehicle);
        entry.add("splits", std::move(splits));
        list.push(std::move(entry));
    }
    Writer doc = Writer::object();
    doc.add("format", kFormat).add("runs", std::move(list));
    return doc.dump() + "\n";
}

engine::Result<BestRuns> decodeBestTimes(std::string_view text, const std::string& origin) {
    auto doc = engine::json::Reader::parse(text, origin);
    if (!doc) return engine::Error{doc.error()};
    engine::json::Reader& r = *doc;
    if (r.number("format", 0, 0, 1000) != kFormat)
        r.fail("format must be " + std::to_string(kFormat));
    if (!r.has("runs")) r.fail("runs is missing");
    BestRuns runs;
    for (engine::json::Reader& entry : r.array("runs")) {
        std::string key = entry.text("key");
        if (!isRecordKey(key)) entry.fail("key must be a name of letters, digits, '_' and '-'");
        // Caught here because emplace would silently keep the first run and drop the second.
        if (runs.count(key)) entry.fail("key " + key + " is there twice");
        if (!entry.has("time")) entry.fail("time is missing");
        BestRun run;
        run.timeMs = milliseconds(entry, entry.number("time", 0, 0, kLongestMs * 2), "time");
        run.vehicle = static_cast<int32_t>(entry.number("vehicle", 1, 1, 99));
        std::vector<float> splits = entry.numbers("splits", "splits must be a list of times");
        if (splits.size() > kMostSplits) entry.fail("splits has too many times");
        int32_t last = 0;
        for (float s : splits) {
            int32_t ms = milliseconds(entry, s, "a split");
            // Equal neighbours pass, and the last split may equal the time: with a time of 31420,
            // 15200 may follow 15200, but 15000 or 31421 fails.
            if (ms < last || ms > run.timeMs) entry.fail("splits must run in order up to the time");
            run.splitsMs.push_back(ms);
            last = ms;
        }
        if (!entry.ok()) break;
        runs.emplace(std::move(key), std::move(run));
    }
    if (!r.ok()) return engine::Error{r.error()};
    return runs;
}

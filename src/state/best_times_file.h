// The bytes of "BestTimes.json": every best run under its key, as JSON text.
//
//   {"format":1,"runs":[{"key":"level_01","time":31420,"vehicle":1,
//                        "splits":[8120,15200,23000,31420]}, ...]}
//
// Times are whole milliseconds from the start of the run.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "state/BestTimes.h"

/// Best runs by key ("level_01", "Race_Track_01").
using BestRuns = std::map<std::string, BestRun, std::less<>>;

std::string encodeBestTimes(const BestRuns& runs);
/// Fails, naming the field, on anything but a file that encodeBestTimes could have written:
/// a key that is not a plain name, a time that is not a whole number of milliseconds between
/// 1 ms and an hour, splits out of order or past the finish.
engine::Result<BestRuns> decodeBestTimes(std::string_view text, const std::string& origin);

/// Keys are file-name safe: letters, digits, '_' and '-', 1 to 64 of them.
bool isRecordKey(std::string_view key);

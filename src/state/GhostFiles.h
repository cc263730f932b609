// Where the ghosts live: one file per level or circuit, "ghosts/<key>.ghost" in the data
// directory, each replaced whole when a new best run brings its ghost. A file that cannot be
// read costs only itself: it is kept aside, the log says why, and that level has no ghost until
// its next best run.
#pragma once

#include <optional>
#include <string>

#include "platform/core/result.h"
#include "state/GhostRun.h"

class GhostFiles {
  public:
    /// The file of the ghost under `key`.
    static std::string pathOf(const std::string& key);
    /// The ghost kept under `key`, or nothing (none yet, or unreadable: see above).
    static std::optional<GhostRun> load(const std::string& key);
    /// Writes `run` under its key: at every moment the file holds the old ghost or the new one.
    static engine::Status save(const GhostRun& run);
};

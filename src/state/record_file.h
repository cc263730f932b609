// What every file the game keeps does when it cannot be read: the file is moved aside under a
// stamped name (kept for the player or a bug report, never overwritten), the log says so, and
// the backup "<file>.bak" is tried before the caller starts afresh.
#pragma once

#include <functional>
#include <string>

namespace record_file {

/// Moves `path` aside as "<path>.unreadable-<local time>"; says where it went, or why it could
/// not be moved, as "kept it as X" or "could not move it aside: why".
std::string keepAside(const std::string& path);

/// The log's words for one kind of file.
struct Words {
    /// Names the file in "<what> <path> could not be read": "The save file".
    std::string what;
    /// Logged when the backup read: "Progress restored from the backup".
    std::string restored;
    /// Logged when nothing read: "Starting a new progress record".
    std::string fresh;
};

/// Reads a file into the caller's record; false with the reason when it cannot.
using Reader = std::function<bool(const std::string& path, std::string& why)>;

enum class Source { File, Backup, Neither };

/// Reads `path`, which exists. When it cannot be read it is kept aside and the backup is read
/// instead; Neither when that fails too (or there is none), and the caller starts afresh.
Source read(const std::string& path, const Words& words, const Reader& reader);

}  // namespace record_file

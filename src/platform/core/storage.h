// The persistent data directory and safe file writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace engine {

struct WriteOptions {
    /// Keep the file being replaced as `path + ".bak"`.
    bool keepBackup = false;
    /// Owner-only permissions (0600) for secrets.
    bool ownerOnly = false;
};

class Storage {
  public:
    /// Uses `dir` (created if missing) as the data directory. Empty: the default,
    /// $XDG_DATA_HOME/varnok or ~/.local/share/varnok.
    static Status setDataDir(const std::string& dir);
    /// The data directory, without a trailing separator.
    static const std::string& dataDir();
    static std::string defaultDataDir();

    static bool fileExists(const std::string& path);
    /// Reads a whole file; refuses files larger than `maxBytes`.
    static Result<std::vector<uint8_t>> readFile(const std::string& path,
                                                 size_t maxBytes = 64u << 20);
    static Result<std::string> readText(const std::string& path, size_t maxBytes = 16u << 20);

    /// Replaces `path` so that at every moment a complete file is there: the bytes go to a
    /// temporary file in the same directory, which is flushed to disk and renamed over the old
    /// one. A crash leaves the old file or the new one, never a mix or an empty file.
    static Status writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                                  WriteOptions options = {});
    static Status writeTextAtomic(const std::string& path, const std::string& text,
                                  WriteOptions options = {});
    /// Moves `path` aside to `path + suffix` (replacing an older one). Returns the new path.
    static Result<std::string> moveAside(const std::string& path, const std::string& suffix);
    static bool removeFile(const std::string& path);

    /// Steps of writeFileAtomic at which a test can simulate a crash.
    enum class WriteStep { TempCreated, TempHalfWritten, TempWritten, BackupMade, Renamed };
    /// Returns true to "crash" at that step: the write stops there, as if the process died.
    using CrashHook = std::function<bool(WriteStep)>;
    static void setCrashHookForTest(CrashHook hook);
    static void resetForTest();
};

}  // namespace engine

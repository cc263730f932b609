/*
 * Loads and saves ghosts, one file per record key. Both directions check the key with
 * isRecordKey() before it becomes part of a path. A loaded file must be readable, decode, and name
 * the key it was asked for; failing any of these, it is set aside and the caller gets no ghost.
 */
#include "state/GhostFiles.h"

#include <ctime>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/storage.h"
#include "state/best_times_file.h"
#include "state/ghost_file.h"
#include "state/record_file.h"

using engine::Storage;

std::string GhostFiles::pathOf(const std::string& key) {
    return Storage::dataDir() + "/ghosts/" + key + ".ghost";
}

std::optional<GhostRun> GhostFiles::load(const std::string& key) {
    if (!isRecordKey(key)) return std::nullopt;
    const std::string path = pathOf(key);
    if (!Storage::fileExists(path)) return std::nullopt;
    std::string why;
    // Variables declared in an if condition live through the whole else chain, which is why the
    // later branches can still use `bytes` and `run`.
    if (auto bytes = Storage::readFile(path, 8u << 20); !bytes) {
        why = bytes.error();
    } else if (auto run = decodeGhost(*bytes); !run) {
        why = run.error();
    } else if (run->key != key) {
        // Catches a file copied or renamed from another level, which decodes without error.
        why = "it holds the ghost of " + run->key;
    } else {
        return std::move(*run);
    }
    // keepAside() does its work while this message is being put together, so removing the log line
    // would also leave the bad file in place.
    engine::log::error("The ghost " + path + " could not be read (" + why + "); " +
                       record_file::keepAside(path) + "; no ghost until the next best run");
    return std::nullopt;
}

engine::Status GhostFiles::save(const GhostRun& run) {
    if (!isRecordKey(run.key)) return engine::Error{"a ghost needs a plain key, not " + run.key};
    const std::string path = pathOf(run.key);
    std::error_code ec;
    // With the error code passed in, a folder that already exists is no error, and a failure comes
    // back as a Status instead of an exception.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return engine::Error{"cannot make the ghosts folder: " + ec.message()};
    return Storage::writeFileAtomic(path, encodeGhost(run));
}

/*
 * Reads a kept file with a fallback: the caller's reader tries the file itself, then the .bak
 * beside it, and the return value says which of the two filled the record.
 */
#include "state/record_file.h"

#include <ctime>

#include "platform/core/log.h"
#include "platform/core/storage.h"

using engine::Storage;

namespace record_file {

std::string keepAside(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, ".unreadable-%Y%m%d-%H%M%S", std::localtime(&now));
    auto aside = Storage::moveAside(path, stamp);
    return aside ? "kept it as " + *aside : "could not move it aside: " + aside.error();
}

Source read(const std::string& path, const Words& words, const Reader& reader) {
    std::string why;
    if (reader(path, why)) return Source::File;
    // The move comes before the backup is tried, so it happens whichever source wins in the end; a
    // move that fails only changes the wording of the log line.
    const std::string kept = keepAside(path);
    engine::log::error(words.what + " " + path + " could not be read (" + why + "); " + kept);

    const std::string backup = path + ".bak";
    if (Storage::fileExists(backup)) {
        std::string backupWhy;
        if (reader(backup, backupWhy)) {
            engine::log::warn(words.restored + " " + backup);
            return Source::Backup;
        }
        engine::log::error("The backup " + backup + " could not be read either (" + backupWhy +
                           ")");
    }
    engine::log::warn(words.fresh);
    return Source::Neither;
}

}  // namespace record_file

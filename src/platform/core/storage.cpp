/*
 * Wraps POSIX file calls so that failures come back as Status or Result values with a readable
 * text. The data directory and the test crash hook live in one static state object, and the
 * directory falls back to the default when it is first asked for. A write passes through a sibling
 * .tmp file, a flush, an optional .bak, a rename and a directory sync, and that order is what
 * keeps a complete file under the real name. The text functions convert and hand over to the byte
 * functions.
 */
#include "platform/core/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "platform/core/program_reset.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct StorageState {
    std::string dataDir;
    Storage::CrashHook crash;
};

StorageState& st() {
    static StorageState s;
    return s;
}

bool crashAt(Storage::WriteStep step) {
    return st().crash && st().crash(step);
}

// Call it before any other system call, which could overwrite errno.
std::string errnoText() {
    return std::strerror(errno);
}

// write may take fewer bytes than offered: if 60 of 100 are taken, the next round offers the
// remaining 40. EINTR means a signal came before anything was written, so the same range is tried
// again. A size of 0 succeeds without touching data, which may then be null.
Status writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{"write failed: " + errnoText()};
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return {};
}

// A rename changes the directory, which an fsync of the file itself does not cover. Failures are
// not reported, since the new file is already in place by then. A bare file name has an empty
// parent path and means the current directory.
void syncDirectory(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::string Storage::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset, here and for HOME below.
    if (xdg && *xdg) return std::string(xdg) + "/varnok";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/varnok";
}

Status Storage::setDataDir(const std::string& dir) {
    // Trailing slashes go, so that callers can append "/name"; a lone "/" is kept.
    std::string d = dir.empty() ? defaultDataDir() : dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    std::error_code ec;
    fs::create_directories(d, ec);
    if (ec) return Error{"cannot create the data directory " + d + ": " + ec.message()};
    if (!fs::is_directory(d, ec)) return Error{d + " is not a directory"};
    // Stored only after both checks, so a failed call leaves the previous directory in use.
    st().dataDir = d;
    return {};
}

const std::string& Storage::dataDir() {
    // If the default cannot be created the string stays empty, and the next call tries again.
    if (st().dataDir.empty()) (void)setDataDir("");
    return st().dataDir;
}

bool Storage::fileExists(const std::string& path) {
    struct stat sb;
    return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

Result<std::vector<uint8_t>> Storage::readFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{"cannot open " + path + ": " + errnoText()};
    struct stat sb;
    // Asks the open descriptor rather than the path, so the answer concerns the very file being
    // read. Opening a directory for reading succeeds, and it is turned away here.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return Error{path + " is not a regular file"};
    }
    if (static_cast<uint64_t>(sb.st_size) > maxBytes) {
        ::close(fd);
        return Error{path + " is too large (" + std::to_string(sb.st_size) + " bytes)"};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(sb.st_size));
    uint8_t buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return Error{"cannot read " + path + ": " + errnoText()};
        }
        if (n == 0) break;
        // The file may have grown since fstat, so the limit is checked again before each block is
        // added.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return Error{path + " is too large"};
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

Result<std::string> Storage::readText(const std::string& path, size_t maxBytes) {
    auto bytes = readFile(path, maxBytes);
    if (!bytes) return Error{bytes.error()};
    return std::string(bytes->begin(), bytes->end());
}

Status Storage::writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                                WriteOptions options) {
    std::string tmp = path + ".tmp";
    // O_TRUNC empties a temporary file left behind by an interrupted write.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    options.ownerOnly ? 0600 : 0644);
    if (fd < 0) return Error{"cannot create " + tmp + ": " + errnoText()};
    // open applies its mode only when it creates the file, so a leftover with wider permissions is
    // narrowed here, before any bytes go in.
    if (options.ownerOnly) ::fchmod(fd, 0600);
    if (crashAt(WriteStep::TempCreated)) {
        ::close(fd);
        return Error{"simulated crash"};
    }
    // Split only so that the hook can stop midway: 5 bytes go out as 2, then 3.
    size_t half = bytes.size() / 2;
    Status s = writeAll(fd, bytes.data(), half);
    if (s && crashAt(WriteStep::TempHalfWritten)) {
        ::close(fd);
        return Error{"simulated crash"};
    }
    if (s) s = writeAll(fd, bytes.data() + half, bytes.size() - half);
    // The data must reach the disk before the rename, or a power loss could leave the real name on
    // a file with missing contents.
    if (s && ::fsync(fd) != 0) s = Error{"cannot flush " + tmp + ": " + errnoText()};
    ::close(fd);
    // A real failure removes the temporary file; a simulated crash leaves it, as a dead process
    // would.
    if (!s) {
        ::unlink(tmp.c_str());
        return s;
    }
    if (crashAt(WriteStep::TempWritten)) return Error{"simulated crash"};
    if (options.keepBackup && fileExists(path)) {
        // A hard link keeps the old file in place until the rename below replaces it, so there
        // is no moment without a complete save file.
        std::string bak = path + ".bak";
        ::unlink(bak.c_str());
        // link does not replace an existing name, hence the unlink before it. Where hard links are
        // not possible, the file is copied instead.
        if (::link(path.c_str(), bak.c_str()) != 0) {
            std::error_code ec;
            fs::copy_file(path, bak, fs::copy_options::overwrite_existing, ec);
        }
        if (crashAt(WriteStep::BackupMade)) return Error{"simulated crash"};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // The message is built before unlink, which may change errno.
        Status err = Error{"cannot replace " + path + ": " + errnoText()};
        ::unlink(tmp.c_str());
        return err;
    }
    // The new contents are already under the real name here, although the caller gets an error.
    if (crashAt(WriteStep::Renamed)) return Error{"simulated crash"};
    syncDirectory(path);
    return {};
}

Status Storage::writeTextAtomic(const std::string& path, const std::string& text,
                                WriteOptions options) {
    return writeFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()), options);
}

Result<std::string> Storage::moveAside(const std::string& path, const std::string& suffix) {
    std::string to = path + suffix;
    if (::rename(path.c_str(), to.c_str()) != 0)
        return Error{"cannot move " + path + " aside: " + errnoText()};
    return to;
}

bool Storage::removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

void Storage::setCrashHookForTest(CrashHook hook) {
    st().crash = std::move(hook);
}

void Storage::resetForTest() {
    st().crash = nullptr;
    // With the directory cleared, the next dataDir call works out the default again from the
    // environment.
    st().dataDir.clear();
}

namespace {
const bool kReset = ProgramReset::add("Storage", {}, &Storage::resetForTest, ResetStage::Services);
}  // namespace

}  // namespace engine

// The platform log: plain text lines to standard error and to a log file in the data directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

/// Writes one line. Lines never carry secrets: callers redact tokens and passwords first.
void write(LogLevel level, std::string_view line);
inline void info(std::string_view line) {
    write(LogLevel::Info, line);
}
inline void warn(std::string_view line) {
    write(LogLevel::Warning, line);
}
inline void error(std::string_view line) {
    write(LogLevel::Error, line);
}

/// Appends every later line to `path` (created if missing). Returns false if it cannot be opened;
/// the log then keeps writing to standard error only.
bool openFile(const std::string& path);
void closeFile();
/// Standard error output on or off (tests turn it off to keep their output readable).
void setStderr(bool on);

/// Keeps a copy of every line in memory, for tests and the script runner.
void startCapture();
std::vector<std::string> captured();
void stopCapture();
/// True if a captured line equals `line` exactly.
bool capturedLine(std::string_view line);

void resetForTest();

}  // namespace log
}  // namespace engine

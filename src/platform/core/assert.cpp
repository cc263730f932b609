/*
 * Sends a failed check to one process-wide handler and answers false, so the call site's recovery
 * runs once the handler returns. The build picks the default policy, and installing a null handler
 * brings that default back. The counts per file and line are filled only by logOnceOnAssert, so a
 * handler that does not call it leaves them as they were.
 */
#include "platform/core/assert.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"

namespace engine {
namespace {

std::string describe(std::string_view expression, std::string_view message, std::string_view file,
                     int line) {
    return "assertion failed: " + std::string(expression) + " (" + std::string(message) + ") at " +
           std::string(file) + ":" + std::to_string(line);
}

#ifdef NDEBUG
constexpr AssertHandler kDefaultHandler = logOnceOnAssert;
#else
constexpr AssertHandler kDefaultHandler = abortOnAssert;
#endif

AssertHandler g_handler = kDefaultHandler;

// Failures seen by the release policy, by file and line. Locked so that a check failing off the
// main thread is counted safely; only failures take the lock.
std::mutex g_sitesMutex;
std::map<std::pair<std::string, int>, int> g_sites;

}  // namespace

void setAssertHandler(AssertHandler handler) {
    g_handler = handler ? handler : kDefaultHandler;
}

void abortOnAssert(std::string_view expression, std::string_view message, std::string_view file,
                   int line) {
    log::error(describe(expression, message, file, line));
    std::abort();
}

void logOnceOnAssert(std::string_view expression, std::string_view message, std::string_view file,
                     int line) {
    {
        std::lock_guard lock(g_sitesMutex);
        // A new site starts at 0, so its first failure makes the count 1 and goes on to the log,
        // while the second makes it 2 and returns here. The lock ends with this block, before the
        // line is built and written.
        if (++g_sites[{std::string(file), line}] > 1) return;
    }
    log::error(describe(expression, message, file, line) + "; going on");
}

int assertFailuresAt(std::string_view file, int line) {
    std::lock_guard lock(g_sitesMutex);
    auto it = g_sites.find({std::string(file), line});
    // Looked up with find, so asking about a site that never failed adds no entry.
    return it == g_sites.end() ? 0 : it->second;
}

void resetAssertsForTest() {
    g_handler = kDefaultHandler;
    std::lock_guard lock(g_sitesMutex);
    g_sites.clear();
}

bool assertFailed(std::string_view expression, std::string_view message, std::string_view file,
                  int line) {
    g_handler(expression, message, file, line);
    return false;
}

namespace {
const bool kReset = ProgramReset::add("asserts", {}, &resetAssertsForTest, ResetStage::Services);
}  // namespace

}  // namespace engine

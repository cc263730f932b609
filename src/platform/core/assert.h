// Checks of the program's own assumptions: what one part of the code promised another (a live
// id, a positive mass, a parent in the same scene). Bad data and outside faults (files, the
// player's settings, network answers) are never checked this way: they are logged and answered
// with a safe value.
//
// The rule, for every check:
// - It reads `if (!ENGINE_CHECK(cond, "what broke")) <recovery>;`. The recovery stands right
//   after the check and leaves the program sane: return a null id or the fallback, skip the
//   operation, clamp the value, refuse the change. No check goes without one.
// - Debug builds (no NDEBUG): a failure is fatal. The default handler logs it and aborts.
// - Release builds (NDEBUG; RelWithDebInfo is what players run): the first failure at a call
//   site is logged (expression, message, file and line), later ones there are only counted, and
//   the program goes on with the recovery.
// - Tests install a handler that fails the running test; the recovery runs after it returns.
#pragma once

#include <string_view>

namespace engine {

using AssertHandler = void (*)(std::string_view expression, std::string_view message,
                               std::string_view file, int line);

/// Installs the handler every failed check calls; nullptr restores the build's default
/// (abortOnAssert without NDEBUG, logOnceOnAssert with it). When a handler returns, the call
/// site's recovery runs.
void setAssertHandler(AssertHandler handler);
/// The debug policy: logs the failure and aborts.
[[noreturn]] void abortOnAssert(std::string_view expression, std::string_view message,
                                std::string_view file, int line);
/// The release policy: logs the first failure at each file and line, counts every one.
void logOnceOnAssert(std::string_view expression, std::string_view message, std::string_view file,
                     int line);
/// Failures the release policy has seen at `file`:`line`, the logged one included.
int assertFailuresAt(std::string_view file, int line);
/// Restores the default handler and forgets the release policy's counts.
void resetAssertsForTest();

/// Hands a failed check to the handler. Returns false, the value of the failed check.
bool assertFailed(std::string_view expression, std::string_view message, std::string_view file,
                  int line);

namespace detail {
[[nodiscard]] constexpr bool checked(bool ok) {
    return ok;
}
}  // namespace detail

}  // namespace engine

/// True when `cond` holds; otherwise reports the failure and is false. `msg` is evaluated only
/// on failure. Discarding the result draws a warning: the recovery belongs right here.
#define ENGINE_CHECK(cond, msg)                          \
    ::engine::detail::checked(static_cast<bool>(cond) || \
                              ::engine::assertFailed(#cond, msg, __FILE__, __LINE__))


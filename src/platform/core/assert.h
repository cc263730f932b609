// Asserts for programmer errors. Bad data and outside faults are never asserted: they are logged
// and answered with a safe value.
#pragma once

#include <string_view>

namespace engine {

using AssertHandler = void (*)(std::string_view expression, std::string_view message,
                               std::string_view file, int line);

/// The default handler writes the failure to the log and aborts. Tests install one that fails
/// the running test instead.
void setAssertHandler(AssertHandler handler);
void assertFailed(std::string_view expression, std::string_view message, std::string_view file,
                  int line);

}  // namespace engine

#define ENGINE_ASSERT(cond, msg)                                             \
    do {                                                                     \
        if (!(cond)) ::engine::assertFailed(#cond, msg, __FILE__, __LINE__); \
    } while (0)

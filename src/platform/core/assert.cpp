#include "platform/core/assert.h"

#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

void defaultHandler(std::string_view expression, std::string_view message, std::string_view file,
                    int line) {
    log::error("assertion failed: " + std::string(expression) + " (" + std::string(message) +
               ") at " + std::string(file) + ":" + std::to_string(line));
    std::abort();
}

AssertHandler g_handler = defaultHandler;

}  // namespace

void setAssertHandler(AssertHandler handler) {
    g_handler = handler ? handler : defaultHandler;
}

void assertFailed(std::string_view expression, std::string_view message, std::string_view file,
                  int line) {
    g_handler(expression, message, file, line);
}

}  // namespace engine

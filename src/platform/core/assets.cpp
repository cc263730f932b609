/*
 * Joins the asset root and a relative name; an empty environment variable counts as unset.
 */
#include "platform/core/assets.h"

#include <cstdlib>

namespace engine {

std::string Assets::root() {
    if (const char* env = std::getenv("VARNOK_ASSET_DIR"); env && *env) return env;
    return VARNOK_ASSET_DIR;
}

std::string Assets::path(const std::string& relative) {
    return root() + "/" + relative;
}

}  // namespace engine

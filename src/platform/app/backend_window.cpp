// The windowed backend.
#include "platform/app/backend.h"

namespace engine {

std::unique_ptr<Backend> makeWindowBackend(std::string& why) {
    why = "this build has no window support yet";
    return nullptr;
}

}  // namespace engine

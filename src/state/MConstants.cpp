/*
 * Fills the store page address from the build's settings and finds the scene name for an
 * environment number.
 */
#include "state/MConstants.h"

#include "platform/core/settings.h"

void MConstants::loadSettings() {
    RATE_US = engine::Settings::getString("store_page_url");
}

// Returns the address of the shared string itself, so a later change to Env_1, Env_2 or Env_3
// shows through the pointer.
const std::string* MConstants::environmentScene(int environment) {
    switch (environment) {
        case 1:
            return &Env_1;
        case 2:
            return &Env_2;
        case 3:
            return &Env_3;
        default:
            return nullptr;
    }
}

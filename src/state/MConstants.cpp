#include "state/MConstants.h"

#include "platform/core/program_reset.h"
#include "platform/core/settings.h"

void MConstants::loadSettings() {
    RATE_US = engine::Settings::getString("store_page_url");
}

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

namespace {
const bool kReset = engine::ProgramReset::add(
    "MConstants",
    {ENGINE_INITIAL(MConstants, CurrentLevelNumber), ENGINE_INITIAL(MConstants, isPlayerWin),
     ENGINE_INITIAL(MConstants, Env_1), ENGINE_INITIAL(MConstants, Env_2),
     ENGINE_INITIAL(MConstants, Env_3), ENGINE_INITIAL(MConstants, RATE_US),
     ENGINE_INITIAL(MConstants, isTimeOver), ENGINE_INITIAL(MConstants, isGameOver),
     ENGINE_INITIAL(MConstants, isGameStarted), ENGINE_INITIAL(MConstants, CurrentGameMode),
     ENGINE_INITIAL(MConstants, isGoToGrage)});
}  // namespace

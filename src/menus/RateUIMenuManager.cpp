#include "menus/RateUIMenuManager.h"

#include "platform/core/app.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

namespace {
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void RateUIMenuManager::onShow() {
    show(UI1, true);
    show(UI2, false);
}

void RateUIMenuManager::enjoyingGame() {
    show(UI1, false);
    show(UI2, true);
}

void RateUIMenuManager::closeRateUs() {
    gameObject().setActive(false);
}

void RateUIMenuManager::answered() {
    gameObject().setActive(false);
    if (!PlayerDataController::Instance) return;
    PlayerDataController::Instance->playerData.isRateUSDone = true;
    // Saved at once: the answer must not be lost if the game is closed before the next save.
    PlayerDataController::Instance->Save();
}

void RateUIMenuManager::RateUSURL() {
    answered();
    engine::Application::openURL(MConstants::RATE_US);
}

void RateUIMenuManager::NeverShoRateUS() {
    answered();
}

/*
 * Each showing arms one payment, which owed_ lets through once: collecting clears it, so the later
 * hide pays nothing more.
 */
#include "menus/CongratsPopup.h"

#include <string>

#include "menus/MainMenuManager.h"
#include "state/PlayerDataController.h"

void CongratsPopup::onShow() {
    owed_ = true;
    if (requiredCoins) requiredCoins->text = std::to_string(Reward);
}

void CongratsPopup::onHide() {
    // Closed without collecting (its close button, the back key, a scene change).
    if (owed_) giveReward();
}

void CongratsPopup::giveReward() {
    // With no progress record the gold stays owed, so a later call can still pay it.
    if (!owed_ || !PlayerDataController::Instance) return;
    owed_ = false;
    PlayerDataController::Instance->playerData.PlayerGold += Reward;
    PlayerDataController::Instance->Save();
    if (MainMenuManager::Instance) MainMenuManager::Instance->RefreshData();
}

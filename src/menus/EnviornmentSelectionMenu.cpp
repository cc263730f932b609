/*
 * Turns a click on an environment into a scene load, an unlock pop-up or an out-of-cash pop-up,
 * depending on its lock and the player's gold. The choice is kept in CurrentEnvironment of the
 * live progress record, which the price pop-up and the unlock both read afterwards. A successful
 * unlock goes back through the selection, which then finds the lock gone and loads the scene.
 */
#include "menus/EnviornmentSelectionMenu.h"

#include <string>

#include "menus/MainMenuManager.h"
#include "menus/OutOfCashMenu.h"
#include "platform/core/scene.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

namespace {

PlayerDataSerializeable* liveRecord() {
    return PlayerDataController::Instance ? &PlayerDataController::Instance->playerData : nullptr;
}

}  // namespace

void EnviornmentSelectionMenu::SelectEnviornMent(int id) {
    PlayerDataSerializeable* r = liveRecord();
    if (!r) return;
    // Set before the lock is checked, because the unlock pop-up learns from it which environment
    // to price and to pay for.
    r->CurrentEnvironment = id;
    const PlayerEnvironment* e = r->environment(id);
    if (e && e->ID == id && e->isLocked) {
        if (!menuManger) return;
        // Gold equal to the price is enough: with a price of 500, 499 opens the out-of-cash pop-up
        // and 500 the unlock one.
        if (r->PlayerGold < e->UnlockPrice) {
            OutOfCashMenu::isCarBuy = false;
            menuManger->showSubMenu(SubMenuNames::OUT_OF_CASH);
        } else {
            menuManger->showSubMenu(SubMenuNames::ENV_UNLOCK_POPUP);
        }
        return;
    }
    // Only a load that starts gets the loading pop-up: it has no way out of its own.
    const std::string* scene = MConstants::environmentScene(id);
    if (!scene) return;
    engine::SceneManager::loadScene(*scene);
    if (menuManger) menuManger->showSubMenu(SubMenuNames::LOADING);
}

void EnviornmentSelectionMenu::UnlockEnviornment() {
    PlayerDataSerializeable* r = liveRecord();
    if (!r) return;
    PlayerEnvironment* e = r->environment(r->CurrentEnvironment);
    if (!e) return;
    // The pop-up opens only when the gold suffices; still, an environment is paid for once and
    // never with gold the player does not have.
    if (e->isLocked && r->PlayerGold >= e->UnlockPrice) {
        r->PlayerGold -= e->UnlockPrice;
        e->isLocked = false;
        PlayerDataController::Instance->Save();
        if (menuManger) menuManger->RefreshData();
    }
    // Also reached when the environment was already open, so a repeated confirm starts it without
    // charging again.
    if (!e->isLocked) SelectEnviornMent(r->CurrentEnvironment);
}

void EnvironmentLockController::onShow() {
    PlayerDataSerializeable* r = liveRecord();
    if (!r) return;
    if (priceText) {
        const PlayerEnvironment* e = r->environment(EnvironmentId);
        priceText->text = e ? std::to_string(e->UnlockPrice) : "";
    }
    for (const PlayerEnvironment& e : r->envioronmentList)
        if (e.ID == EnvironmentId && !e.isLocked && lockOverLay) lockOverLay->setActive(false);
}

// The price is looked up again at each showing, since the chosen environment can change in
// between.
void EnvironmentPopupManager::onShow() {
    playerData = liveRecord();
    if (!playerData || !requiredCoins) return;
    const PlayerEnvironment* e = playerData->environment(playerData->CurrentEnvironment);
    requiredCoins->text = e ? std::to_string(e->UnlockPrice) : "";
}

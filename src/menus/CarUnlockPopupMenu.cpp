/*
 * Writes the selected vehicle's price from the live progress record; with no record, vehicle or
 * label the text stays as it was.
 */
#include "menus/CarUnlockPopupMenu.h"

#include <string>

#include "state/PlayerDataController.h"

void CarUnlockPopupMenu::onShow() {
    if (!PlayerDataController::Instance) return;
    playerData = &PlayerDataController::Instance->playerData;
    const PlayerCar* v = playerData->selectedCar();
    if (!v || !requiredCoins) return;
    requiredCoins->text = std::to_string(isUpgrade ? v->UpgradePrice : v->UnlockPrice);
}

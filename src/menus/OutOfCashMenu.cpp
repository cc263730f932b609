/*
 * Fills in the pop-up's shortfall, balance and currency from the player record.
 */
#include "menus/OutOfCashMenu.h"

#include <string>

#include "state/PlayerDataController.h"

void OutOfCashMenu::onShow() {
    // The flag holds for this one showing: an opener for another purpose need not clear it.
    const bool upgrade = isCarUpgrade;
    // Cleared ahead of the early return, so the flag is used up even without a record.
    isCarUpgrade = false;
    if (!PlayerDataController::Instance) return;
    playerData = &PlayerDataController::Instance->playerData;
    int32_t price = 0;
    int32_t held = playerData->PlayerGold;
    // Tested first, so an upgrade wins whatever isCarBuy still holds from an earlier opening.
    if (upgrade) {
        held = playerData->PlayerCash;
        if (const PlayerCar* v = playerData->selectedCar()) price = v->UpgradePrice;
    } else if (isCarBuy) {
        if (const PlayerCar* v = playerData->selectedCar()) price = v->UnlockPrice;
    } else if (const PlayerEnvironment* e =
                   playerData->environment(playerData->CurrentEnvironment)) {
        price = e->UnlockPrice;
    }
    // With a price of 500 and 320 held, this shows 180 missing.
    if (requiredCoins) requiredCoins->text = std::to_string(price - held);
    if (totalCoins) totalCoins->text = std::to_string(held);
    for (engine::ui::Image* icon : currencyIcons)
        if (icon) icon->picture = upgrade ? cashPicture : goldPicture;
    if (currencyName) currencyName->text = upgrade ? "cash" : "gold";
}

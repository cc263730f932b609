#include "menus/FreeGoldOffer.h"

#include "ads/AdsManager.h"

void FreeGoldOffer::ShowRewardedAdd() {
    // Neither routing flag: a paid-out video goes to the menu's free-gold route.
    AdsManager::isUnLockLevel = false;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

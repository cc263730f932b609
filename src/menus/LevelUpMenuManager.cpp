/*
 * Works out the experience each rank needs and pays the pop-up's reward, once after each showing,
 * into the shared player record.
 */
#include "menus/LevelUpMenuManager.h"

#include <climits>
#include <string>

#include "menus/MainMenuManager.h"
#include "state/PlayerDataController.h"

int64_t LevelUpMenuManager::experienceFor(int32_t rank) {
    if (rank <= 1) return 0;
    const int64_t r = rank - 1;
    // r is 64-bit because the product outgrows 32 bits before the halving: rank 2001 gives
    // 4,002,000,000, then 2,001,000,000.
    return 1000 * r * (r + 1) / 2;
}

bool LevelUpMenuManager::isRankEarned(const PlayerDataSerializeable& record) {
    // Rank + 1 below would overflow at the largest rank.
    if (record.Rank >= INT32_MAX) return false;
    return record.xpoints >= experienceFor(record.Rank + 1);
}

void LevelUpMenuManager::onShow() {
    paid_ = false;
    if (requiredCoins) requiredCoins->text = std::to_string(Reward);
    if (rankText && PlayerDataController::Instance)
        rankText->text = std::to_string(PlayerDataController::Instance->playerData.Rank + 1);
}

void LevelUpMenuManager::giveReward() {
    // A second press before the pop-up closes pays nothing more.
    if (paid_ || !PlayerDataController::Instance) return;
    paid_ = true;
    PlayerDataSerializeable& r = PlayerDataController::Instance->playerData;
    r.PlayerGold += Reward;
    r.Rank += 1;
    PlayerDataController::Instance->Save();
    if (MainMenuManager::Instance) MainMenuManager::Instance->RefreshData();
}

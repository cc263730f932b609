// Where a rewarded advert's result goes: the screens that can act on it (the level list, the
// HUD and the navigator) register their operations here while they exist, and the ad facade's
// routing (AdsManager::admobRewardedAdCallBack) runs them.
//
// Stale flags are settled here. The routing flags AdsManager::isUnLockLevel and
// AdsManager::isRevive live for the whole process, but each belongs to the flow of one screen.
// When that screen goes (its scene is unloaded and it calls remove), the flag of its flow goes
// with it:
// - removing the unlockLevel route (the level list) clears AdsManager::isUnLockLevel;
// - removing the revive or reviveFailed route (the HUD) clears AdsManager::isRevive.
// So a flag left over from a flow of an earlier scene never routes a result to a screen of
// another scene. A route whose screen has gone without removing itself is never run.
#pragma once

#include <functional>

#include "platform/core/object.h"

enum class RewardRoute { UnlockLevel, Revive, ReviveFailed, FreeGold, NoVideo };

struct RewardRoutes {
    /// The level list's LevelSelectionMenuManager::Instance->UnlockLevel().
    std::function<void()> unlockLevel;
    /// The HUD's HudMenuManager::instance->Revive().
    std::function<void()> revive;
    /// The HUD's HudMenuManager::instance->GameOverByNoRevive().
    std::function<void()> reviveFailed;
    /// An unflagged video paid out: the navigator's congratulation pop-up, which pays the gold.
    std::function<void()> freeGold;
    /// A video asked for in the menus could not be had (nothing to show, or no network): the
    /// navigator's no-video notice.
    std::function<void()> noVideo;

    /// Registers the routes that `screen` offers (the empty ones are left as they are). Call
    /// when the screen is created.
    static void add(const engine::Component& screen, RewardRoutes routes);
    /// Drops the routes `screen` registered and clears the flags of their flows. Call when the
    /// screen is destroyed.
    static void remove(const engine::Component& screen);
    /// Runs a route. With no live screen offering it, writes a log line and returns false.
    static bool run(RewardRoute route);
    /// The object of the live screen offering `route`; 0 for none.
    static engine::ObjectId owner(RewardRoute route);
};

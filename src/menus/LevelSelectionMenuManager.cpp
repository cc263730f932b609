/*
 * Draws the level buttons from the live progress record and turns clicks into a level start or an
 * unlock offer. A click on an open level records the choice, then a call by name loads the scene
 * asynchronously behind the loading pop-up. A click on the next locked level opens the unlock
 * pop-up, whose video request sets a routing flag; the reward comes back through the route
 * registered at creation. The unlock then moves the record on, saves it and redraws the listed
 * buttons.
 */
#include "menus/LevelSelectionMenuManager.h"

#include <string>

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/mediation.h"
#include "platform/core/scene.h"
#include "state/BestTimes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

namespace {

PlayerDataSerializeable* liveRecord() {
    return PlayerDataController::Instance ? &PlayerDataController::Instance->playerData : nullptr;
}

bool adReady() {
    return AdsManager::instance && AdsManager::instance->isAdReady();
}

void setActive(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Widgets are switched through their game object; for a plain GameObject pointer the non-template
// overload above is preferred. Both accept null, so a button may lack some of its parts.
template <class W>
void setActive(W* widget, bool on) {
    if (widget) widget->gameObject().setActive(on);
}

}  // namespace

// ---- one level button ----

void LevelUIController::onShow() {
    playerData = liveRecord();
    if (levelNoText) levelNoText->text = std::to_string(levelID);
    RefreshState();
}

void LevelUIController::RefreshState() {
    playerData = liveRecord();
    if (!playerData) return;
    const int n = levelID;
    const int last = playerData->LastUnlockedLevel;
    if (n > last) {
        // With level 4 the last one open, level 5 shows the video badge if an ad is ready and the
        // padlock otherwise, while level 6 shows the padlock either way.
        const bool offer = n == last + 1 && adReady();
        setActive(freeLockedImage, offer);
        setActive(lockImage, !offer);
        setActive(levelButton, false);
        setActive(levelButtonCurrent, true);
    } else {
        const bool current = n == playerData->currentSelectLevel;
        setActive(freeLockedImage, false);
        setActive(lockImage, false);
        setActive(levelButtonCurrent, current);
        setActive(levelButton, !current);
    }
    if (bestTimeText) {
        // A locked level is not looked up at all, so its best-time label stays hidden.
        const BestRun* best = n <= last ? BestTimes::find(BestTimes::levelKey(n)) : nullptr;
        if (best) bestTimeText->text = BestTimes::format(best->timeMs);
        setActive(bestTimeText, best != nullptr);
    }
    // Both star pictures are needed, as the loop below indexes entries 0 and 1. With 2 stars
    // earned, the first two images take entry 0 and the rest entry 1.
    if (starsSpriteList.size() < 2) return;
    const int stars = playerData->starsOf(n);
    for (size_t i = 0; i < starsList.size(); ++i)
        if (starsList[i])
            starsList[i]->picture = starsSpriteList[static_cast<int>(i) < stars ? 0 : 1];
}

// ---- the list ----

LevelSelectionMenuManager::LevelSelectionMenuManager() {
    // The name must match the one passed to invoke in SelectEnviornMent.
    defineOperation("LoadLevel", [this] { LoadLevel(); });
}

void LevelSelectionMenuManager::onCreate() {
    Instance = this;
    RewardRoutes routes;
    // The route captures this object, so it has to be removed in onDestroy before the pointer goes
    // stale.
    routes.unlockLevel = [this] { UnlockLevel(); };
    RewardRoutes::add(*this, std::move(routes));
}

void LevelSelectionMenuManager::onDestroy() {
    // Also clears an unlock asked for here, so its flag never reaches another screen.
    RewardRoutes::remove(*this);
    // Cleared only if it still points here, so a newer list that has already taken over stays
    // registered.
    if (Instance == this) Instance = nullptr;
}

void LevelSelectionMenuManager::onShow() {
    playerData = liveRecord();
    if (playerData) MConstants::CurrentLevelNumber = playerData->currentSelectLevel;
    if (AdsManager::instance) AdsManager::instance->RequestBanner();
}

// With level 4 the last one open, clicking 1 to 4 starts that level, 5 opens the unlock pop-up and
// 6 does neither. The interstitial is requested in all of these cases.
void LevelSelectionMenuManager::onLevelClick(LevelUIController* LUIControllr) {
    playerData = liveRecord();
    if (playerData && LUIControllr) {
        const int n = LUIControllr->levelID;
        const int last = playerData->LastUnlockedLevel;
        if (n <= last) {
            playerData->currentSelectLevel = n;
            MConstants::CurrentLevelNumber = n;
            SelectEnviornMent();
        } else if (n == last + 1) {
            if (menuManger) menuManger->showSubMenu(SubMenuNames::LEVEL_UNLOCK_POPUP);
        }
    }
    engine::ads::MediationService::get().showInterstitial();
}

void LevelSelectionMenuManager::UnlockLevelButtonClik() {
    // Set before the request, so the flag is already in place when the reward is routed.
    AdsManager::isUnLockLevel = true;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

void LevelSelectionMenuManager::UnlockLevel() {
    playerData = liveRecord();
    if (!playerData) return;
    // The video was watched for the level right after the last unlocked one (the only level
    // that offers it), whichever level was played last; a list that is fully open stays so.
    if (playerData->LastUnlockedLevel < static_cast<int>(levelsList.size())) {
        // With 4 of 10 levels open, this opens level 5 and selects it. At 10 of 10 the count and
        // the selection stay unchanged.
        ++playerData->LastUnlockedLevel;
        playerData->currentSelectLevel = playerData->LastUnlockedLevel;
    }
    PlayerDataController::Instance->Save();
    // This video's flow is done: a later video of another flow must not unlock a level too.
    AdsManager::isUnLockLevel = false;
    MConstants::CurrentLevelNumber = playerData->currentSelectLevel;
    for (LevelUIController* level : levelsList)
        if (level) level->RefreshState();
}

void LevelSelectionMenuManager::SelectEnviornMent() {
    playerData = liveRecord();
    if (playerData) playerData->CurrentEnvironment = 1;
    // The environment is set first because LoadLevel picks its scene from the record when the call
    // runs.
    invoke("LoadLevel", 0);
    if (menuManger) menuManger->showSubMenu(SubMenuNames::LOADING);
}

void LevelSelectionMenuManager::LoadLevel() {
    playerData = liveRecord();
    if (!playerData) return;
    const std::string* scene = MConstants::environmentScene(playerData->CurrentEnvironment);
    // A second level chosen while the first one loads starts no second load.
    if (!scene || engine::SceneManager::loadPending()) return;
    engine::SceneManager::loadSceneAsync(*scene);
}

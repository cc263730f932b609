#include "race/HudMenuManager.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "race/Timer.h"
#include "state/MConstants.h"

using namespace engine;

HudMenuManager::HudMenuManager() {
    defineOperation("FreezVehicle", [this] { FreezVehicle(); });
    defineOperation("GameOver", [this] { GameOver(); });
}

void HudMenuManager::onCreate() {
    instance = this;
    MConstants::isGameOver = false;
    refreshBar();
    RewardRoutes routes;
    routes.revive = [this] { Revive(); };
    routes.reviveFailed = [this] { GameOverByNoRevive(); };
    RewardRoutes::add(*this, std::move(routes));
}

void HudMenuManager::onDestroy() {
    // Also clears a revive asked for in this run, so it never reaches the next scene.
    RewardRoutes::remove(*this);
    if (instance == this) instance = nullptr;
}

void HudMenuManager::refreshBar() {
    if (PlayerHealth) PlayerHealth->fillAmount = currentHealth / MAX_HEALTH;
}

void HudMenuManager::AddHealth(float health) {
    currentHealth = std::min(currentHealth + health, MAX_HEALTH);
    refreshBar();
}

void HudMenuManager::doDamage() {
    currentHealth -= Damage;
    refreshBar();
    if (currentHealth <= 0) {
        MConstants::isPlayerWin = false;
        GameOver();
    }
}

void HudMenuManager::GameOver() {
    if (resultsOpened) return;
    // A revive already accepted waits for its video: the video's result revives the run or
    // ends it. Until then the clock (still at zero after a time-out), further hits and a finish
    // reached meanwhile must not bring the offer back; the end is taken up with the result.
    if (AdsManager::isRevive && AdsManager::isRewardedVideoPending()) {
        endWaitsForVideo = true;
        return;
    }
    // A run that is already over (a fall before a delayed end, say) is never offered a revive.
    if (!MConstants::isPlayerWin && !MConstants::isGameOver && AdsManager::instance &&
        AdsManager::instance->isAdReady()) {
        if (reviveMenu && !reviveMenu->activeSelf()) log::info("Run lost: revive offered");
        if (reviveMenu) reviveMenu->setActive(true);
        return;
    }
    if (!MConstants::isGameOver)
        log::info(MConstants::isPlayerWin ? "Run over: won" : "Run over: lost");
    MConstants::isGameOver = true;
    AdsManager::isRevive = false;
    openResults();
}

void HudMenuManager::GameOverByNoRevive() {
    if (!MConstants::isGameOver) log::info("Run over: lost, no revive");
    MConstants::isGameOver = true;
    openResults();
}

void HudMenuManager::openResults() {
    if (resultsOpened) return;
    resultsOpened = true;
    endWaitsForVideo = false;
    if (gameOverMenu) gameOverMenu->setActive(true);
}

void HudMenuManager::GameComplete() {
    log::info("Run complete: finish reached");
    MConstants::isPlayerWin = true;
    MConstants::isGameOver = true;
    // The finish outranks an end that waited for a revive's video: its own end comes below.
    endWaitsForVideo = false;
    invoke("FreezVehicle", 1.5f);
    invoke("GameOver", 4);
}

void HudMenuManager::FreezVehicle() {
    GameObject* player = findWithTag("Player");
    if (!player) return;
    if (auto* body = player->getComponent<Rigidbody>()) body->setKinematic(true);
}

void HudMenuManager::Revive() {
    AdsManager::isRevive = false;
    if (MConstants::isGameOver) {
        // The run ended for good while the video played (a fall, or the finish): its results
        // stand. An end that waited for the video opens them now; a finish whose delayed end is
        // still to come opens them then.
        log::info("Revive dropped: the run is already over");
        if (endWaitsForVideo) GameOver();
        return;
    }
    endWaitsForVideo = false;
    currentHealth = MAX_HEALTH;
    refreshBar();
    if (Timer::Instance) Timer::Instance->resetTime();
    MConstants::isGameOver = false;
    Time::setTimeScale(1);
    log::info("Run revived");
}

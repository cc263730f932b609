/*
 * Handles the answers to the revive offer and the pause screen. Showing either one calls
 * holdStill, and every way out must undo it, because time scale and volume are static settings
 * that closing the screen does not restore. The revive answers lead to the results or a rewarded
 * video; the pause answers resume, leave for UIScene or restart.
 */
#include "race/ReviveMenuManager.h"

#include "ads/AdsManager.h"
#include "platform/ads/mediation.h"
#include "platform/core/audio_listener.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "race/HudMenuManager.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;

namespace {
void holdStill() {
    // Game time still creeps on: 10 real seconds count as 0.01.
    Time::setTimeScale(0.001f);
    AudioListener::setVolume(0);
}

void restoreSound() {
    // With sound switched off, the 0 set by holdStill simply stays.
    if (PlayerDataController::Instance && PlayerDataController::Instance->playerData.isSoundOn)
        AudioListener::setVolume(1);
}

void showLoading() {
    if (HudMenuManager::instance && HudMenuManager::instance->loading)
        HudMenuManager::instance->loading->setActive(true);
}
}  // namespace

void restoreTimeAndSound() {
    Time::setTimeScale(1);
    restoreSound();
}

void replayActiveScene() {
    restoreTimeAndSound();
    showLoading();
    SceneManager::loadScene(SceneManager::activeScene().buildIndex());
    ads::MediationService::get().showInterstitial();
}

void ReviveMenuManager::onShow() {
    holdStill();
}

void ReviveMenuManager::NoRevive() {
    gameObject().setActive(false);
    restoreTimeAndSound();
    // Goes past GameOver, which could offer the revive again.
    if (HudMenuManager::instance) HudMenuManager::instance->GameOverByNoRevive();
}

void ReviveMenuManager::YesRevive() {
    gameObject().setActive(false);
    restoreTimeAndSound();
    // Set before the video is requested, since GameOver reads it together with the pending video
    // to put off the end of the run. Time is already running again by then, so hits and the clock
    // can still call GameOver.
    AdsManager::isRevive = true;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

void PauseMenuManager::onShow() {
    holdStill();
}

void PauseMenuManager::Resume() {
    gameObject().setActive(false);
    restoreTimeAndSound();
}

void PauseMenuManager::Continue() {
    showLoading();
    Time::setTimeScale(1);
    MConstants::isGoToGrage = true;
    SceneManager::loadScene("UIScene");
    restoreSound();
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

void PauseMenuManager::Retry() {
    if (retryReplaysScene) {
        replayActiveScene();
        return;
    }
    showLoading();
    Time::setTimeScale(1);
    restoreSound();
    if (PlayerDataController::Instance)
        if (const std::string* scene = MConstants::environmentScene(
                PlayerDataController::Instance->playerData.CurrentEnvironment))
            SceneManager::loadScene(*scene);
    ads::MediationService::get().showInterstitial();
}

/*
 * Takes a run from scene start to driving. onStart takes the controls away, then either stops at
 * the briefing, leaving the run waiting for a StartGame call, or calls StartGame itself. StartGame
 * leads through readyToGo to Counter, which gives the controls back.
 */
#include "race/ReadyToGO.h"

#include "platform/vehicles/mobile_controls.h"
#include "race/LevelsManager.h"
#include "state/MConstants.h"

void ReadyToGO::onStart() {
    count = 5;
    if (rcMobileButton) {
        rcMobileButton->disableControlles();
        rcMobileButton->setEnabled(false);
    }
    if (LevelsManager::instance && LevelsManager::instance->ShowStoryCamera()) {
        // Clears a true left by an earlier run, so that code testing this flag, such as RaceKeys
        // and HazardHit, stays idle during the briefing.
        MConstants::isGameStarted = false;
        if (MissionInfo) MissionInfo->setActive(true);
        return;
    }
    StartGame();
}

void ReadyToGO::StartGame() {
    MConstants::isGameStarted = true;
    if (MissionInfo) MissionInfo->setActive(false);
    if (LevelsManager::instance) LevelsManager::instance->HideStoryCamera();
    readyToGo();
}

void ReadyToGO::readyToGo() {
    // With a count of 5, Counter hides this again within the same call.
    if (blackImage) blackImage->setActive(true);
    Counter();
}

void ReadyToGO::Counter() {
    // With the count starting at 5 the release follows at once: no numbered steps are shown.
    if (count < 4) return;
    for (engine::GameObject* text : TextArray)
        if (text) text->setActive(false);
    if (rcMobileButton) {
        rcMobileButton->setEnabled(true);
        rcMobileButton->enableControlles();
    }
    if (blackImage) blackImage->setActive(false);
}

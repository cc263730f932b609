/*
 * Passes the pause and reset keys on to the spawner and its pause menu while a run is under way;
 * pause wins if both are pressed.
 */
#include "race/RaceKeys.h"

#include "effects/looks.h"
#include "platform/core/time.h"
#include "platform/input/bindings.h"
#include "race/ReviveMenuManager.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"

using namespace engine;

void RaceKeys::onUpdate() {
    if (!spawner || !MConstants::isGameStarted || MConstants::isGameOver) return;
    if (InputBindings::pressed(DriveAction::Pause) && spawner->PauseMenu) {
        if (spawner->PauseMenu->activeSelf()) {
            if (auto* pause = spawner->PauseMenu->getComponent<PauseMenuManager>()) pause->Resume();
        } else if (Time::timeScale() > 0.01f) {
            // Reached only while time runs: the 0.001 scale of an open revive offer fails the test
            // above, so no pause opens over it.
            spawner->PauseGame();
        }
    } else if (InputBindings::pressed(DriveAction::Reset) && !effects::photoMode()) {
        spawner->ResetCar();
    }
}

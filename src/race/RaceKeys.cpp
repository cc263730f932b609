#include "race/RaceKeys.h"

#include "effects/looks.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "race/ReviveMenuManager.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"

using namespace engine;

void RaceKeys::onUpdate() {
    if (!spawner || !MConstants::isGameStarted || MConstants::isGameOver) return;
    if (Input::getKeyDown(Key::Escape) && spawner->PauseMenu) {
        if (spawner->PauseMenu->activeSelf()) {
            if (auto* pause = spawner->PauseMenu->getComponent<PauseMenuManager>()) pause->Resume();
        } else if (Time::timeScale() > 0.01f) {
            spawner->PauseGame();
        }
    } else if (Input::getKeyDown(Key::R) && !effects::photoMode()) {
        spawner->ResetCar();
    }
}

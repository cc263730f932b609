/*
 * Completes the wiring of a level run in two steps: onStart copies a directly started level into
 * the player record, and onUpdate polls the spawner until a vehicle exists, then does its work
 * once.
 */
#include "race/LevelRun.h"

#include "platform/vehicles/bike.h"
#include "race/Autopilot.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

void LevelRun::onStart() {
    if (!directStart || !PlayerDataController::Instance) return;
    // The flag is static, so it is cleared on use; otherwise the next LevelRun would overwrite the
    // selection again.
    directStart = false;
    if (MConstants::CurrentGameMode == MConstants::GAME_MODES::LEVEL)
        PlayerDataController::Instance->playerData.currentSelectLevel =
            MConstants::CurrentLevelNumber;
}

void LevelRun::onUpdate() {
    if (done_) return;
    VehicleSpawner* spawner = VehicleSpawner::instance;
    if (!spawner || !spawner->playerTransform) return;
    done_ = true;
    engine::GameObject& vehicle = spawner->playerTransform->gameObject();
    if (switcher && !switcher->bikes.empty()) switcher->bikes[0] = &vehicle;
    if (autopilot) {
        // A bare pointer: the shared layout held by this component keeps the track alive.
        autopilot->track = layout.get();
        autopilot->stopAt = stopAt;
    }
}

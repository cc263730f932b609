/*
 * Switches a level's intro cameras and releases its opponents one after another. DeActiveCameras
 * queues one activeCars call per list entry by the name registered in the constructor, and each
 * call takes the next car through the shared index.
 */
#include "race/Level.h"

#include "platform/vehicles/ai_car.h"
#include "state/PlayerDataController.h"

Level::Level() {
    defineOperation("activeCars", [this] { activeCars(); });
}

void Level::onShow() {
    // Opponents stay off in the levels of the level mode (every record has CurrentMode 1).
    if (PlayerDataController::Instance &&
        PlayerDataController::Instance->playerData.CurrentMode == 1)
        for (engine::AICar* car : smartCarList)
            if (car) car->gameObject().setActive(false);
}

void Level::ActiveCamera(int cameraIndex) {
    for (engine::GameObject* cam : CamerasList)
        if (cam) cam->setActive(false);
    // Camera 1 is CamerasList[0]; 0 or a number past the end leaves all of them off.
    if (cameraIndex >= 1 && cameraIndex <= static_cast<int>(CamerasList.size()) &&
        CamerasList[static_cast<size_t>(cameraIndex - 1)])
        CamerasList[static_cast<size_t>(cameraIndex - 1)]->setActive(true);
}

void Level::DeActiveCameras() {
    for (engine::GameObject* cam : CamerasList)
        if (cam) cam->setActive(false);
    // Three cars get the delays 0, 1.5 and 3.
    for (size_t j = 0; j < smartCarList.size(); ++j)
        invoke("activeCars", static_cast<float>(j) * 1.5f);
}

void Level::activeCars() {
    if (index < static_cast<int>(smartCarList.size())) {
        engine::AICar* car = smartCarList[static_cast<size_t>(index)];
        // Enables the component only, so a car whose object onShow switched off stays inactive.
        if (car) car->setEnabled(true);
    }
    ++index;
}

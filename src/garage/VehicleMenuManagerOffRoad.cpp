/*
 * Runs the off-road garage: onShow takes the vehicle count from GarageCars and the selection from
 * the progress record, then switches the orbit camera on. A browse in either direction locks
 * browsing, moves currentCar with wrap-around, swaps the showroom objects at once through
 * switchCars and writes the new number to the record before refreshContent reads it back. The lock
 * ends when the delayed makeMoveAble runs. Unlock charges the record, saves it and updates the
 * main menu and this screen.
 */
#include "garage/VehicleMenuManagerOffRoad.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "menus/MainMenuManager.h"
#include "platform/vehicles/follow.h"
#include "state/PlayerDataController.h"

using engine::GameObject;

namespace {

PlayerDataSerializeable* liveRecord() {
    return PlayerDataController::Instance ? &PlayerDataController::Instance->playerData : nullptr;
}

}  // namespace

VehicleMenuManagerOffRoad::VehicleMenuManagerOffRoad() {
    defineOperation("makeMoveAble", [this] { makeMoveAble(); });
}

void VehicleMenuManagerOffRoad::makeMoveAble() {
    isMoveAble = true;
}

GameObject* VehicleMenuManagerOffRoad::showroomCar(int number) const {
    if (number < 1 || number > static_cast<int>(GarageCars.size())) return nullptr;
    return GarageCars[static_cast<size_t>(number - 1)];
}

PlayerCar* VehicleMenuManagerOffRoad::selected() {
    if (!playerData) playerData = liveRecord();
    return playerData ? playerData->selectedCar() : nullptr;
}

void VehicleMenuManagerOffRoad::onShow() {
    playerData = liveRecord();
    // An empty list makes this 0, below minCars, and both browse methods then return at once.
    maxCars = static_cast<int>(GarageCars.size());
    if (playerData) {
        currentCar = playerData->CurrentSelectedVehicle;
        if (GameObject* car = showroomCar(playerData->CurrentSelectedVehicle)) car->setActive(true);
        refreshContent();
    }
    // Outside the record check, so the camera is switched on without a progress record too.
    if (garageOrbitCamera) garageOrbitCamera->setEnabled(true);
}

void VehicleMenuManagerOffRoad::onHide() {
    if (garageOrbitCamera) garageOrbitCamera->setEnabled(false);
}

void VehicleMenuManagerOffRoad::refreshContent() {
    PlayerCar* v = selected();
    if (!v) return;
    if (BuyButton) BuyButton->setActive(v->isLocked);
    if (carLock) carLock->setActive(v->isLocked);
    if (BuyPrice) BuyPrice->text = std::to_string(v->UnlockPrice);
    const int n = playerData->CurrentSelectedVehicle;
    if (carTitle && n >= 1 && n <= static_cast<int>(carNames.size()))
        carTitle->text = carNames[static_cast<size_t>(n - 1)];
    if (carCounter) carCounter->text = std::to_string(n) + " / " + std::to_string(maxCars);
}

void VehicleMenuManagerOffRoad::switchCars() {
    // Hiding comes first: with a single vehicle a browse goes from 1 to 1, and the other order
    // would leave it hidden.
    if (GameObject* old = showroomCar(previousCar)) old->setActive(false);
    if (GameObject* now = showroomCar(currentCar)) {
        now->setActive(true);
        engine::Transform& t = now->transform();
        t.setPosition(t.position() + engine::Vec3{0, kLift, 0});
    }
}

void VehicleMenuManagerOffRoad::loadPreviousCar() {
    if (!isMoveAble || maxCars < minCars) return;
    if (!playerData) playerData = liveRecord();
    if (!playerData) return;
    isMoveAble = false;
    invoke("makeMoveAble", kPreviousLockSeconds);
    // Taken before currentCar changes, since switchCars hides this one. With 3 vehicles and a
    // selection of 5, stepping back gives min(4, 3) = 3.
    previousCar = currentCar;
    // A selection past this showroom's vehicles (made in a larger one) wraps like the last.
    currentCar = currentCar <= minCars ? maxCars : std::min(currentCar - 1, maxCars);
    playerData->CurrentSelectedVehicle = currentCar;
    switchCars();
    refreshContent();
}

void VehicleMenuManagerOffRoad::loadNextCar() {
    if (!isMoveAble || maxCars < minCars) return;
    if (!playerData) playerData = liveRecord();
    if (!playerData) return;
    isMoveAble = false;
    invoke("makeMoveAble", kNextLockSeconds);
    previousCar = currentCar;
    // A selection beyond the last vehicle wraps as well: with 3 vehicles, both 3 and 5 lead to 1.
    currentCar = currentCar >= maxCars ? minCars : currentCar + 1;
    switchCars();
    playerData->CurrentSelectedVehicle = currentCar;
    refreshContent();
}

void VehicleMenuManagerOffRoad::Unlock() {
    // selected() looks the record up only when the pointer is null; fetching it here makes the
    // charge and the save below concern the same record.
    playerData = liveRecord();
    PlayerCar* v = selected();
    if (!v) return;
    playerData->PlayerGold -= v->UnlockPrice;
    v->isLocked = false;
    PlayerDataController::Instance->Save();
    if (menuManger) menuManger->RefreshData();
    refreshContent();
}

void VehicleMenuManagerOffRoad::ShowRewardedAdd() {
    AdsManager::isUnLockLevel = false;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

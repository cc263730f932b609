/*
 * Runs the garage screen from the progress record: onShow displays the showroom object of the
 * selected vehicle and fills in the labels, buttons and bars. A browse goes through browseTo,
 * which changes the selection and the labels at once and sets `move`; onUpdate then drives the
 * outgoing object toward the exit over the following frames and brings in the new one on arrival.
 * isMoveAble blocks further browsing until the delayed makeMoveAble call. Unlock and upgrade
 * change the record, save it and refresh both the main menu and this screen.
 */
#include "garage/VehicleMenuManager.h"

#include <string>

#include "ads/AdsManager.h"
#include "garage/ShowroomDriveIn.h"
#include "menus/MainMenuManager.h"
#include "platform/core/time.h"
#include "state/PlayerDataController.h"

using engine::GameObject;

namespace {

PlayerDataSerializeable* liveRecord() {
    return PlayerDataController::Instance ? &PlayerDataController::Instance->playerData : nullptr;
}

/// One more upgrade: s + (s × 10) / 100, each step in single precision.
float upgraded(float s) {
    // The rise compounds: 100 becomes 110, and a second upgrade gives 121, not 120. The bars use
    // the same function, so the preview equals what upgrade() stores.
    return s + (s * 10.0f) / 100.0f;
}

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void showName(engine::ui::Label* title, engine::ui::Label* counter,
              const std::vector<std::string>& names, int number, int count) {
    // Vehicle numbers start at 1 and `names` at 0. A number without an entry leaves the old title
    // standing, while the counter is still written.
    if (title && number >= 1 && number <= static_cast<int>(names.size()))
        title->text = names[static_cast<size_t>(number - 1)];
    if (counter) counter->text = std::to_string(number) + " / " + std::to_string(count);
}

void drawBars(const std::vector<engine::ui::Image*>& bars, float stat, float scale) {
    // With a stat of 110 on a scale of 220, element 1 is filled to 0.5 and element 0 to 121 / 220
    // = 0.55.
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i]) bars[i]->fillAmount = (i == 1 ? stat : upgraded(stat)) / scale;
}

}  // namespace

VehicleMenuManager::VehicleMenuManager() {
    defineOperation("makeMoveAble", [this] { makeMoveAble(); });
}

void VehicleMenuManager::makeMoveAble() {
    isMoveAble = true;
}

GameObject* VehicleMenuManager::showroomCar(int number) const {
    if (number < 1 || number > static_cast<int>(GarageCars.size())) return nullptr;
    return GarageCars[static_cast<size_t>(number - 1)];
}

PlayerCar* VehicleMenuManager::selected() {
    if (!playerData) playerData = liveRecord();
    return playerData ? playerData->selectedCar() : nullptr;
}

void VehicleMenuManager::switchOnAnimation(GameObject* car) {
    if (!car) return;
    if (auto* animation = car->getComponent<ShowroomDriveIn>()) animation->setEnabled(true);
}

void VehicleMenuManager::onShow() {
    isMoveAble = true;
    playerData = liveRecord();
    if (!playerData) return;
    currentCar = playerData->CurrentSelectedVehicle;
    GameObject* car = showroomCar(playerData->CurrentSelectedVehicle);
    switchOnAnimation(car);
    setActive(car, true);
    refreshContent();
}

void VehicleMenuManager::onHide() {
    if (!playerData) return;
    GameObject* car = showroomCar(playerData->CurrentSelectedVehicle);
    if (!car) return;
    if (target) car->transform().setPosition(target->position());
    car->setActive(false);
}

void VehicleMenuManager::onUpdate() {
    if (!move) return;
    GameObject* outgoing = showroomCar(previousCar);
    const engine::Vec3 exit = target ? target->position() : kRestPosition;
    // Without an outgoing object the exit stands in for its position, so d is 0 and the incoming
    // vehicle appears on this update.
    const engine::Vec3 at = outgoing ? outgoing->transform().position() : exit;
    const engine::Vec3 toExit = exit - at;
    const float d = toExit.length();
    if (d < kArrivedDistance && !isReset) {
        move = false;
        isReset = true;
        if (outgoing) {
            outgoing->transform().setPosition(kRestPosition);
            outgoing->setActive(false);
        }
        GameObject* incoming = showroomCar(currentCar);
        setActive(incoming, true);
        switchOnAnimation(incoming);
        return;
    }
    if (!outgoing) return;
    const float step = speed * engine::Time::deltaTime();
    // Moves by the fraction step / d of the remaining way: at speed 10 and a frame of 0.02 s the
    // step is 0.2 m, or 1/40 of a distance of 8 m. A longer step than the distance stops at the
    // exit.
    outgoing->transform().setPosition(step >= d ? exit : at + toExit * (step / d));
}

void VehicleMenuManager::refreshContent() {
    PlayerCar* v = selected();
    if (!v) return;
    const bool locked = v->isLocked;
    const bool full = !locked && v->isFullyUpgraded;
    setActive(BuyButton, locked);
    setActive(UpgradeButton, !locked && !full);
    setActive(FullyUpgradedButton, full);
    setActive(carLock, locked);
    if (BuyPrice) BuyPrice->text = std::to_string(v->UnlockPrice);
    showName(carTitle, carCounter, carNames, playerData->CurrentSelectedVehicle, maxCars);
    if (UpgradePrice) UpgradePrice->text = std::to_string(v->UpgradePrice);
    drawBars(SpeedBars, v->Speed, MAX_SPEED);
    drawBars(AccBars, v->Acceleration, MAX_ACC);
    drawBars(CtrlBars, v->Control, MAX_CTRL);
    drawBars(N2oBars, v->N2O, MAX_N2O);
}

void VehicleMenuManager::loadNextCar() {
    if (!isMoveAble) return;
    browseTo(currentCar >= maxCars ? minCars : currentCar + 1);
}

void VehicleMenuManager::loadPreviousCar() {
    if (!isMoveAble) return;
    browseTo(currentCar <= minCars ? maxCars : currentCar - 1);
}

void VehicleMenuManager::browseTo(int n) {
    if (!playerData) playerData = liveRecord();
    if (!playerData) return;
    isMoveAble = false;
    // The name must match the one defined in the constructor; without this call browsing would
    // stay locked until the next onShow.
    invoke("makeMoveAble", kBrowseLockSeconds);
    previousCar = currentCar;
    currentCar = n;
    // Must be set before refreshContent, which reads the selection from the record and not from
    // currentCar.
    playerData->CurrentSelectedVehicle = n;
    isReset = false;
    move = true;
    refreshContent();
}

void VehicleMenuManager::Unlock() {
    playerData = liveRecord();
    PlayerCar* v = selected();
    if (!v) return;
    playerData->PlayerGold -= v->UnlockPrice;
    v->isLocked = false;
    PlayerDataController::Instance->Save();
    if (menuManger) menuManger->RefreshData();
    refreshContent();
}

void VehicleMenuManager::upgrade() {
    playerData = liveRecord();
    PlayerCar* v = selected();
    if (!v) return;
    playerData->PlayerCash -= v->UpgradePrice;
    v->UpgradeLevel += 1;
    for (float* s : {&v->Speed, &v->Acceleration, &v->Control, &v->N2O}) *s = upgraded(*s);
    // With this flag set, refreshContent swaps the upgrade button for the fully upgraded one.
    if (v->UpgradeLevel >= 5) v->isFullyUpgraded = true;
    PlayerDataController::Instance->Save();
    if (menuManger) menuManger->RefreshData();
    refreshContent();
}

void VehicleMenuManager::ShowRewardedAdd() {
    AdsManager::isUnLockLevel = false;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
}

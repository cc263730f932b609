/*
 * Finds the current level's start marker, creates the selected vehicle there and points the
 * cameras at it. The marker is also handed to CheckPointController as resetPoint, which ResetCar
 * reads back to place the vehicle again. After a switch, switchedTo_ takes precedence over
 * playerTransform, so code that needs the vehicle in use has to ask drivenVehicle instead of
 * reading playerTransform.
 */
#include "race/VehicleSpawner.h"

#include "ads/AdsManager.h"
#include "platform/ads/mediation.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/components.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/follow.h"
#include "race/CheckPointController.h"
#include "race/HudMenuManager.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;

namespace {
GameObject* startMarker(int levelIndex) {
    LevelsManager* lm = LevelsManager::instance;
    // Null stands for a missing manager, an index outside the list or an empty slot, so callers
    // can pass an unchecked index and test just the result.
    if (!lm || levelIndex < 0 || levelIndex >= static_cast<int>(lm->Levels.size())) return nullptr;
    Level* level = lm->Levels[static_cast<size_t>(levelIndex)];
    return level ? level->LastKnownPosition : nullptr;
}
}  // namespace

VehicleSpawner::VehicleSpawner() {
    defineOperation("isReset", [this] { isReset(); });
}

void VehicleSpawner::onDestroy() {
    if (instance == this) instance = nullptr;
}

void VehicleSpawner::onStart() {
    if (PlayerDataController::Instance)
        selectedCarIndex = PlayerDataController::Instance->playerData.CurrentSelectedVehicle - 1;
    Spawn();
}

void VehicleSpawner::Spawn() {
    // The cap is written back to the shared value, so a level number of 25 becomes 20 for other
    // readers too, and the marker is taken from index 19.
    if (MConstants::CurrentLevelNumber > 20) MConstants::CurrentLevelNumber = 20;
    GameObject* marker = startMarker(MConstants::CurrentLevelNumber - 1);
    if (!marker) {
        log::error("level " + std::to_string(MConstants::CurrentLevelNumber) +
                   " has no start marker; no vehicle spawned");
        return;
    }
    // This pose is the default start; free mode may replace it below, while resetPoint keeps the
    // level's own marker.
    Vec3 p = marker->transform().position();
    Quat r = marker->transform().rotation();
    marker->setActive(false);
    if (CheckPointController::instance) CheckPointController::instance->resetPoint = marker;

    if (MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE && !freeModeLevels.empty()) {
        int k = freeModeLevels[static_cast<size_t>(Random::range(0, int(freeModeLevels.size())))];
        // An entry without a marker leaves the level's own start pose in place.
        if (GameObject* freeMarker = startMarker(k)) {
            p = freeMarker->transform().position();
            r = freeMarker->transform().rotation();
        }
    }
    if (selectedCarIndex < 0 || selectedCarIndex >= static_cast<int>(selectableVehicles.size())) {
        log::error("no vehicle template " + std::to_string(selectedCarIndex + 1));
        return;
    }
    // Keeping only y and w and normalising leaves the turn about the up axis, so a tilted marker
    // still gives an upright vehicle. It is created one unit above the marker.
    Quat heading = Quat(0, r.y, 0, r.w).normalized();
    GameObject& vehicle = instantiate(selectableVehicles[static_cast<size_t>(selectedCarIndex)],
                                      p + Vec3(0, 1, 0), heading);
    if (PlayerFollower) {
        PlayerFollower->target = &vehicle.transform();
        PlayerFollower->setEnabled(true);
    }
    if (bikeCam) bikeCam->target = &vehicle;
    playerTransform = &vehicle.transform();
    log::info("Spawned vehicle " + std::to_string(selectedCarIndex + 1) + " on level " +
              std::to_string(MConstants::CurrentLevelNumber));
}

void VehicleSpawner::InitBehavior() {
    // A choice outside the presets is ignored, and the scene is not reloaded.
    if (selectedBehaviorIndex < 0 || selectedBehaviorIndex > 5) return;
    // The preset is static, so it outlives the scene reload that follows.
    CarController::behaviorPreset = selectedBehaviorIndex;
    RestartScene();
}

void VehicleSpawner::RestartScene() {
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAdd();
    SceneManager::loadScene(SceneManager::activeScene().buildIndex());
}

void VehicleSpawner::Quit() {
    Application::quit();
}

void VehicleSpawner::PauseGame() {
    ads::MediationService::get().showInterstitial();
    if (PauseMenu) PauseMenu->setActive(true);
}

void VehicleSpawner::ResetCar() {
    CarController::isResetting = true;
    // Scheduled before the early return below, so that isResetting is lowered again after 0.1
    // seconds even when there is nowhere to put the vehicle.
    invoke("isReset", 0.1f);
    // In free mode a reset goes to the start of a randomly drawn level instead of the last reset
    // point.
    CheckPointController* cpc = CheckPointController::instance;
    if (MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE && cpc &&
        LevelsManager::instance && !LevelsManager::instance->Levels.empty())
        cpc->resetPoint =
            startMarker(Random::range(0, int(LevelsManager::instance->Levels.size())));
    // The vehicle the player drives: the bike after a switch, not the car left parked.
    Transform* driven = drivenVehicle();
    // The random draw can also yield null, when that level has no marker; the vehicle then stays
    // where it is.
    if (!cpc || !cpc->resetPoint || !driven) return;
    // Without this the vehicle would carry its old speed into the new place.
    if (auto* body = driven->gameObject().getComponent<Rigidbody>())
        body->setVelocity(Vec3::zero());
    driven->setRotation(cpc->resetPoint->transform().rotation());
    driven->setPosition(cpc->resetPoint->transform().position());
}

void VehicleSpawner::isReset() {
    CarController::isResetting = false;
}

void VehicleSpawner::switchVehicle(GameObject* vehicle) {
    // playerTransform keeps pointing at the spawned vehicle, which drivenVehicle falls back to
    // once this reference yields null.
    switchedTo_ = vehicle;
    if (bikeCam) bikeCam->target = vehicle;
    GameObject* cam = findWithTag("MainCamera");
    if (BikeSwitcher* switcher = cam ? cam->getComponent<BikeSwitcher>() : nullptr)
        switcher->activate(1);
}

Transform* VehicleSpawner::drivenVehicle() const {
    if (GameObject* other = switchedTo_.get()) return &other->transform();
    return playerTransform;
}

void VehicleSwitcher::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("PlayerCollider")) return;
    if (VehicleSpawner::instance) VehicleSpawner::instance->switchVehicle(currentCarController);
    if (HudMenuManager::instance && HudMenuManager::instance->BlackCurtain) {
        // Switching off first makes the activation count even if the curtain is already on, so
        // whatever it starts on activation runs again.
        HudMenuManager::instance->BlackCurtain->setActive(false);
        HudMenuManager::instance->BlackCurtain->setActive(true);
    }
    gameObject().setActive(false);
}

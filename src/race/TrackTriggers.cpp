/*
 * Reacts to colliders entering trigger volumes, telling the player from AI cars by tag. Lap
 * counting spans two classes that share one flag: the checker sets isValidFinishLineCrossing on
 * the FinishLineController, and the counter at the line clears it as it counts the crossing. Where
 * a run ends here, the outcome goes into MConstants before HudMenuManager is called. Delayed steps
 * are invoked by the names that the constructors register with defineOperation.
 */
#include "race/TrackTriggers.h"

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/follow.h"
#include "race/CheckPointController.h"
#include "race/HudMenuManager.h"
#include "race/LevelsManager.h"
#include "race/SplitTimes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;

namespace {
bool isPlayer(const Collider& c) {
    return c.gameObject().compareTag("PlayerCollider");
}
}  // namespace

// ---- lap counter and checker ----

void FinishPointMechanism::onTriggerEnter(Collider& other) {
    LevelsManager* lm = LevelsManager::instance;
    FinishLineController* line = FinishLineController::instance;
    if (isPlayer(other)) {
        // The same class plays two roles. The checker arms the line and opens the hurdle; any
        // other instance is the line itself and counts only an armed crossing, so driving back and
        // forth over it adds no laps.
        if (isfinishLineCorectChecker) {
            if (line) line->isValidFinishLineCrossing = true;
            if (hurdle) hurdle->setActive(false);
        } else if (line && line->isValidFinishLineCrossing && lm) {
            line->isValidFinishLineCrossing = false;
            ++lm->PlayerLaps;
            // The first crossing starts lap 1; each one after it completes a lap.
            if (lm->PlayerLaps > 1 && SplitTimes::instance)
                SplitTimes::instance->lapCompleted(lm->PlayerLaps - 1);
            // The count is one ahead of the laps completed: in a race of 3 laps, the fourth
            // crossing makes it 4 and ends the race.
            if (lm->PlayerLaps > lm->currentLevelsNumbersOfLaps) {
                // Cars that finished earlier are already in the total, so two of them put the
                // player in place 3.
                lm->PlayerPosition = lm->totalVehicleReachedBeforePlayer + 1;
                // Finishing a lap race wins only in first place; any other place is a loss.
                MConstants::isPlayerWin = lm->PlayerPosition == 1;
                if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
            }
        }
    }
    // AI cars count on every entry, without passing the checker. Their collider may sit on a child
    // object, so the AICar is looked up through the parents.
    if (other.gameObject().compareTag("AICarCollider") && !isfinishLineCorectChecker && lm) {
        if (AICar* car = other.gameObject().getComponentInParent<AICar>()) {
            ++car->lapCounter;
            if (car->lapCounter > lm->currentLevelsNumbersOfLaps) {
                // This also counts cars that finish after the player, but PlayerPosition is not
                // worked out again here.
                ++lm->totalVehicleReachedBeforePlayer;
                car->brakeZone = true;
            }
        }
    }
}

// ---- finish-line guard ----

FinishLineController::FinishLineController() {
    defineOperation("gameOver", [this] { gameOver(); });
}

void FinishLineController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void FinishLineController::gameOver() {
    if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
}

void FinishLineController::onTriggerEnter(Collider& other) {
    // With the flag set the player came through the checker, and the entry is left to the lap
    // counter.
    if (!isPlayer(other) || isValidFinishLineCrossing) return;
    if (auto* boom = findObjectOfType<ExplosionController>()) {
        boom->Explode();
        MConstants::isPlayerWin = false;
        // The result screen waits 5 seconds when there is an explosion to watch, and 1 second
        // otherwise.
        invoke("gameOver", 5);
    } else {
        MConstants::isPlayerWin = false;
        invoke("gameOver", 1);
    }
}

void FinishLineController::onTriggerStay(Collider& other) {
    // The cylinder goes at once: nothing ever recorded an entry time to wait on.
    (void)enterTime;
    if (isPlayer(other) && isValidFinishLineCrossing && cylinder) cylinder->setActive(false);
}

// ---- explosion ----

void ExplosionController::Explode() {
    if (particle) {
        // Detached before anything is switched off, so deactivating a former parent below does not
        // take the effect with it.
        particle->transform().setParent(nullptr, true);
        particle->setActive(true);
    }
    Vec3 centre = transform().position();
    for (GameObject* part : partsToExplode) {
        if (!part) continue;
        // Freed from the vehicle in the same way, so that each part can fly off by itself. A part
        // without a Rigidbody is detached but gets no push.
        part->transform().setParent(nullptr, true);
        if (auto* body = part->getComponent<Rigidbody>())
            body->addExplosionForce(100, centre, 20, 20);
    }
    // This comes last because these objects may have been parents of the parts detached above.
    for (GameObject* part : partsToDeactive)
        if (part) part->setActive(false);
}

// ---- fall zone ----

void FallController::onTriggerEnter(Collider& other) {
    // A run that is over keeps its outcome: a car rolling off the track after the finish has
    // still won.
    if (!isPlayer(other) || MConstants::isGameOver) return;
    MConstants::isPlayerWin = false;
    if (HudMenuManager::instance) HudMenuManager::instance->GameOverByNoRevive();
}

// ---- health kit ----

HealthKit::HealthKit() {
    defineOperation("Reactive", [this] { Reactive(); });
}

void HealthKit::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") && !isPlayer(other)) return;
    if (HudMenuManager::instance) HudMenuManager::instance->AddHealth(healthToIncrease);
    // Only the inner object and the collider are switched off, not the kit's own object, so the
    // kit cannot be collected again until Reactive restores both 8 seconds later.
    if (Inner) Inner->setActive(false);
    if (capCollider) capCollider->setEnabled(false);
    invoke("Reactive", 8);
}

void HealthKit::Reactive() {
    if (Inner) Inner->setActive(true);
    if (capCollider) capCollider->setEnabled(true);
}

// ---- ramp camera ----

RampController::RampController() {
    defineOperation("ResetCamera", [this] { ResetCamera(); });
}

void RampController::onStart() {
    if (camera) camera->setActive(false);
}

void RampController::SwitchCamera(GameObject* other) {
    // A call while the ramp camera is on switches it back, so one trigger can open the ramp view
    // and another can close it.
    if (isCameraSwitched) {
        ResetCamera();
        return;
    }
    isCameraSwitched = true;
    if (camera) camera->setActive(true);
    if (smooth) {
        smooth->target = other ? &other->transform() : nullptr;
        smooth->setEnabled(true);
    }
    // Returns the view after 4 seconds even if no second trigger is touched.
    invoke("ResetCamera", 4);
}

void RampController::ResetCamera() {
    isCameraSwitched = false;
    // The time scale becomes 1 whatever it was before.
    Time::setTimeScale(1);
    if (camera) camera->setActive(false);
    if (smooth) smooth->setEnabled(false);
}

void RampTrigger::onTriggerEnter(Collider& other) {
    if (isPlayer(other) && ramp) ramp->SwitchCamera(&other.gameObject());
}

// ---- vanishing object ----

void StartHider::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) gameObject().setActive(false);
}

// ---- guide arrow ----

void Helper::onUpdate() {
    CheckPointController* cpc = CheckPointController::instance;
    if (!cpc) return;
    if (MConstants::isGameOver || MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE)
        gameObject().setActive(false);
    // Read again on each update, because the checkpoint to aim for changes during the run.
    Target = cpc->targetCheckPoint;
    float yaw = transform().eulerAngles().y;
    // Drops pitch and roll, so the arrow lies level when there is no target. Beyond
    // DistanceToHide, lookAt below replaces this rotation with one aimed at the target.
    transform().setRotation(Quat::euler(0, yaw, 0));
    if (!Target) return;
    if (distance(transform().position(), Target->transform().position()) <= DistanceToHide) {
        if (auto* mesh = gameObject().getComponentInChildren<MeshRenderer>())
            mesh->setEnabled(false);
    } else {
        transform().lookAt(Target->transform().position());
    }
}

// ---- indicator ----

void IndicatorController::onStart() {
    if (PlayerDataController::Instance &&
        PlayerDataController::Instance->playerData.CurrentMode == 1)
        gameObject().setActive(false);
}

/*
 * Runs the checkpoint chain by switching trigger colliders: at the start a checkpoint turns its
 * follower's trigger off, and the player's touch turns it on, paints the follower green and moves
 * the guide target on. The finish completes the game and turns the follow camera off instead.
 * Target and reset point are shared through CheckPointController's instance.
 */
#include "race/CheckPoint.h"

#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/car_camera.h"
#include "race/CheckPointController.h"
#include "race/HudMenuManager.h"
#include "race/LevelsManager.h"
#include "race/SplitTimes.h"

using namespace engine;

namespace {
void paintGreen(GameObject* o) {
    if (!o || !LevelsManager::instance) return;
    if (auto* r = o->getComponent<MeshRenderer>())
        r->setMaterial(LevelsManager::instance->greenCheckPointMaterial);
}
}  // namespace

Component* CheckPoint::triggerOf(GameObject& checkpoint) {
    if (auto* s = checkpoint.getComponent<SphereCollider>()) return s;
    return checkpoint.getComponent<BoxCollider>();
}

void CheckPoint::onStart() {
    // The finish is left out because its nextPoint is an object to show, not a checkpoint to arm.
    if (nextPoint && !isFinishPoint)
        if (Component* c = triggerOf(*nextPoint)) c->setEnabled(false);
    if (isStartPoint) {
        if (CheckPointController::instance)
            CheckPointController::instance->targetCheckPoint = target;
        paintGreen(&gameObject());
    }
}

void CheckPoint::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("PlayerCollider")) return;
    if (SplitTimes::instance) SplitTimes::instance->checkpointPassed(isFinishPoint);
    CheckPointController* cpc = CheckPointController::instance;
    if (isFinishPoint) {
        // Only shown, with no trigger armed: the chain ends here.
        if (nextPoint) nextPoint->setActive(true);
        if (HudMenuManager::instance) HudMenuManager::instance->GameComplete();
        if (auto* follow = findObjectOfType<CarCamera>())
            if (auto* cam = follow->getComponent<Camera>()) cam->setEnabled(false);
    } else {
        if (nextPoint) {
            if (Component* c = triggerOf(*nextPoint)) c->setEnabled(true);
            // An object without a CheckPoint leaves the guide target as it was.
            if (auto* next = nextPoint->getComponent<CheckPoint>(); next && cpc)
                cpc->targetCheckPoint = next->target;
            paintGreen(nextPoint);
            if (InnerNextPoint) paintGreen(InnerNextPoint);
        }
        if (cpc) cpc->PlayPickSound();
    }
    // The reset point is this checkpoint's own target, while the guide already aims at the next
    // one's.
    if (cpc) cpc->resetPoint = target;
    gameObject().setActive(false);
}

GameObject* CreateCheckPoint::createObject() {
    if (!clone || !transformPos) return nullptr;
    GameObject& copy = instantiate(clone, transformPos->position(), Quat::identity());
    if (parent) copy.transform().setParent(&parent->transform(), true);
    return &copy;
}

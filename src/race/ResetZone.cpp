/*
 * Hands point to the CheckPointController when a collider tagged PlayerCollider enters; without a
 * point the old one stays.
 */
#include "race/ResetZone.h"

#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "race/CheckPointController.h"

void ResetZone::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("PlayerCollider") && CheckPointController::instance && point)
        CheckPointController::instance->setResetPoint(point);
}

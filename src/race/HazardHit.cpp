/*
 * Turns a player collider entering the trigger into at most one doDamage call per cooldown of game
 * time.
 */
#include "race/HazardHit.h"

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "race/HudMenuManager.h"
#include "state/MConstants.h"

void HazardHit::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("PlayerCollider")) return;
    if (engine::Time::time() < readyAt_) return;
    // The cooldown starts here even if the run state below lets no damage through.
    readyAt_ = engine::Time::time() + cooldown;
    if (HudMenuManager::instance && MConstants::isGameStarted && !MConstants::isGameOver)
        HudMenuManager::instance->doDamage();
}

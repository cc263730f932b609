/*
 * Restarts nothing itself; without a particle system, showing does nothing.
 */
#include "effects/BurstOnShow.h"

#include "platform/render/components.h"

void BurstOnShow::onShow() {
    if (auto* ps = getComponent<engine::ParticleSystem>()) ps->burst(count);
}

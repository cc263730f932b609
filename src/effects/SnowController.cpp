#include "effects/SnowController.h"

#include "platform/render/components.h"

void SnowController::onUpdate() {
    if (!RainFallParticleSystem || !Camera) return;
    engine::Transform& emitter = RainFallParticleSystem->transform();
    const engine::Transform& eye = Camera->transform();
    emitter.setPosition(eye.position());
    // Along the emitter's own axes as they are now: last frame's heading.
    emitter.translate({0, RainHeight, RainForwardOffset}, true);
    emitter.setEulerAngles({0, eye.eulerAngles().y, 0});
}

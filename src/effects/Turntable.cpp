/*
 * Accumulates yaw by frame time and overwrites the whole local rotation with it.
 */
#include "effects/Turntable.h"

#include <cmath>

#include "platform/core/time.h"

void Turntable::onUpdate() {
    angle_ = std::fmod(angle_ + degreesPerSecond * engine::Time::deltaTime(), 360.0f);
    transform().setLocalRotation(engine::Quat::euler(0, angle_, 0));
}

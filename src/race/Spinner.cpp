/*
 * Accumulates yaw from frame time, wrapped within one turn so the float keeps its precision.
 */
#include "race/Spinner.h"

#include <cmath>

#include "platform/core/time.h"

void Spinner::onUpdate() {
    angle_ = std::fmod(angle_ + degreesPerSecond * engine::Time::deltaTime(), 360.0f);
    transform().setLocalRotation(engine::Quat::euler(0, angle_, 0));
}

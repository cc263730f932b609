/*
 * Each update places the object at its recorded start plus a sine offset of accumulated time.
 */
#include "race/Slider.h"

#include <cmath>

#include "platform/core/time.h"

void Slider::onStart() {
    origin_ = transform().localPosition();
}

void Slider::onUpdate() {
    t_ += engine::Time::deltaTime();
    transform().setLocalPosition(origin_ + engine::Vec3(reach * std::sin(t_ / period), 0, 0));
}

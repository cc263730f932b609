/*
 * Starts the pop-in tween from the object's own z, leaving depth unscaled.
 */
#include "menus/ScaleSample.h"

#include "platform/vehicles/tween.h"

void ScaleSample::onShow() {
    const float z = transform().localScale().z;
    engine::tween::scaleFrom(gameObject(), {0, 0, z}, 1.0f, "easeInOutExpo");
}

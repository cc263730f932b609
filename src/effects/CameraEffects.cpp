/*
 * Three independent camera and motion effects: a timed zoom, per-layer drawing distances and a
 * sine swing. The zoom advances on physics steps and the swing on frames.
 */
#include "effects/CameraEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/render/components.h"

void FieldOfViewWithTime::onShow() {
    currentFieldOfView = StartFielOfView;
    apply();
}

void FieldOfViewWithTime::onFixedUpdate() {
    // From 60 degrees at 20 per second the limit of 20 is reached after two seconds; max stops any
    // overshoot.
    currentFieldOfView = std::max(
        currentFieldOfView - kDegreesPerSecond * engine::Time::fixedDeltaTime(), kNarrowest);
    apply();
}

void FieldOfViewWithTime::apply() {
    if (camera) camera->fieldOfView = currentFieldOfView;
}

engine::LayerCullDistances LayerCullingScript::distances() {
    engine::LayerCullDistances d{};
    d[14] = 120;
    d[16] = 80;
    d[21] = 60;
    return d;
}

void LayerCullingScript::onStart() {
    if (auto* camera = getComponent<engine::Camera>()) camera->layerCullDistances = distances();
}

void Rotator::onUpdate() {
    _Time += engine::Time::deltaTime();
    // The test avoids dividing by zero.
    float angle = _Period != 0 ? std::sin(_Time / _Period) * _Angle : 0;
    transform().setLocalEulerAngles({0, 0, angle});
}

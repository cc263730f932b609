/*
 * Three components that move or turn their object relative to a target in the frame step, each
 * doing nothing without one. Follow and LookAtCamera close smoothFactor's share of the remaining
 * gap; OrbitCamera places itself directly from its angles and distance.
 */
#include "platform/vehicles/follow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"

namespace engine {

// Exponential decay makes two steps of dt leave the same gap as one step of twice that. A rate of
// 0 or less lands at once.
float smoothFactor(float rate, float dt) {
    if (rate <= 0) return 1;
    return 1 - std::exp(-rate * dt);
}

void Follow::onUpdate() {
    if (!target) return;
    Vec3 wanted = target->position() + (relativeToTarget ? target->rotation() * offset : offset);
    Vec3 now = transform().position();
    float k = smoothing > 0 ? smoothFactor(smoothing, Time::deltaTime()) : 1.0f;
    transform().setPosition(lerp(now, wanted, k));
}

void LookAtCamera::onUpdate() {
    if (!target) return;
    Vec3 to = target->position() - transform().position();
    // On top of the target there is no direction to turn to.
    if (to.lengthSquared() < 1e-8f) return;
    Quat wanted = Quat::lookRotation(to.normalized());
    float k = snap_ ? 1.0f : smoothFactor(damping, Time::deltaTime());
    snap_ = false;
    transform().setRotation(slerp(transform().rotation(), wanted, k));
}

void OrbitCamera::onUpdate() {
    if (!target) return;
    if (Input::getMouseButton(MouseButton::Left)) {
        Vec2 d = Input::mouseDelta();
        yaw += d.x * dragSpeed;
        pitch -= d.y * dragSpeed;
    }
    // The stick gives a rate and needs dt; the mouse delta is already a distance.
    const float dt = Time::deltaTime();
    yaw += Input::getGamepadAxis(GamepadAxis::RightX) * stickSpeed * dt;
    pitch -= Input::getGamepadAxis(GamepadAxis::RightY) * stickSpeed * dt;
    distance -= Input::mouseWheel().y * zoomSpeed;
    distance = std::clamp(distance, minDistance, maxDistance);
    pitch = std::clamp(pitch, minPitch, maxPitch);
    yaw = std::fmod(yaw, 360.0f);
    Vec3 focus = target->position() + Vec3{0, lookHeight, 0};
    transform().setPosition(focus + Quat::euler(pitch, yaw, 0) * Vec3{0, 0, -distance});
    transform().lookAt(focus);
}

}  // namespace engine

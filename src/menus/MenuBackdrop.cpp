#include "menus/MenuBackdrop.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "state/PlayerDataController.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

/// Whether the player did anything this frame: the same touches that keep the window drawing
/// at its full rate.
bool playerActive() {
    const engine::InputState& in = engine::Input::state();
    return in.held.any() || in.released.any() || in.mouseHeld.any() || in.mouseReleased.any() ||
           in.mouseDelta != engine::Vec2{} || in.wheel != engine::Vec2{} || !in.text.empty() ||
           in.gamepad.held.any() || in.gamepad.released.any();
}

/// Moves `pace` toward `wanted` (0 or 1) at `rate` per second for `dt` seconds; returns the
/// pace times seconds covered on the way, exactly, so that the distance flown does not depend
/// on how the time was cut into frames.
float easePace(float& pace, float wanted, float rate, float dt) {
    const float before = pace;
    const float gap = std::abs(wanted - before);
    const float rampTime = rate > 0 ? gap / rate : 0;
    if (dt <= rampTime) {
        pace = wanted > before ? before + rate * dt : before - rate * dt;
        return (before + pace) * 0.5f * dt;
    }
    pace = wanted;
    return (before + wanted) * 0.5f * rampTime + wanted * (dt - rampTime);
}

}  // namespace

void MenuBackdrop::onCreate() {
    angle_ = startDegrees;
}

void MenuBackdrop::onShow() {
    light_.keep(backdrop);
    // The set first: whatever it lights as it comes alive gives way to the set's own look.
    showSelectedVehicle();
    if (stage) stage->setActive(true);
    light_.put({sun, ambient, fog, sky}, backdrop);
    // Showing the screen sets the camera going, easing to rest at once unless the player
    // touches something: a menu nobody uses stops drawing soon after it appears.
    sinceInput_ = glideSeconds;
    pace_ = 1;
    placeCamera();
}

void MenuBackdrop::onHide() {
    if (stage) stage->setActive(false);
    pace_ = 0;
    light_.restore(backdrop);
}

void MenuBackdrop::onUpdate() {
    const float dt = engine::Time::unscaledDeltaTime();
    sinceInput_ = playerActive() ? 0 : sinceInput_ + dt;
    const float wanted = sinceInput_ < glideSeconds ? 1.0f : 0.0f;
    const bool wasMoving = pace_ > 0;
    const float covered = easePace(pace_, wanted, easeSeconds > 0 ? 1 / easeSeconds : 1e9f, dt);
    // At rest the camera is not touched, so nothing needs drawing.
    if (!wasMoving && pace_ <= 0) return;
    const float turn = degreesPerSecond * covered;
    angle_ = std::fmod(angle_ + turn, 360.0f);
    flown_ += turn;
    // Coming to rest, the camera settles on a hundredth of a degree (under 3 mm at the side of
    // the flight): frames cut differently then leave the very same picture.
    if (pace_ <= 0) angle_ = std::round(angle_ * 100) / 100;
    placeCamera();
}

void MenuBackdrop::placeCamera() {
    if (!camera) return;
    const float a = angle_ * kDegreesToRadians;
    const Vec3 at = focus + Vec3{std::sin(a) * radius, height, -std::cos(a) * radius};
    Vec3 towards = focus - at;
    if (towards.lengthSquared() < 1e-6f) towards = Vec3::forward();
    camera->setPosition(at);
    camera->setRotation(Quat::euler(0, lookYaw, 0) * Quat::lookRotation(towards.normalized()) *
                        Quat::euler(lookPitch, 0, 0));
}

void MenuBackdrop::showSelectedVehicle() {
    int selected = 1;
    if (PlayerDataController* owner = PlayerDataController::Instance)
        selected = owner->playerData.CurrentSelectedVehicle;
    if (selected < 1 || selected > static_cast<int>(vehicles.size())) selected = 1;
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i]) vehicles[i]->setActive(static_cast<int>(i) + 1 == selected);
}

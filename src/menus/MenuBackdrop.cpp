#include "menus/MenuBackdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "state/PlayerDataController.h"

using engine::Quat;
using engine::RenderSettings;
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

}  // namespace

void MenuBackdrop::onCreate() {
    angle_ = startDegrees;
}

void MenuBackdrop::onShow() {
    saved_ = {RenderSettings::sun(), RenderSettings::ambientLight(), RenderSettings::fog(),
              RenderSettings::skybox(), backdrop ? backdrop->enabled() : true};
    applied_ = true;
    RenderSettings::setSun(sun);
    RenderSettings::setAmbientLight(ambient);
    RenderSettings::setFog(fog);
    RenderSettings::setSkybox(sky);
    if (backdrop) backdrop->setEnabled(false);
    showSelectedVehicle();
    if (stage) stage->setActive(true);
    // Showing the screen sets the camera going, easing to rest at once unless the player
    // touches something: a menu nobody uses stops drawing soon after it appears.
    sinceInput_ = glideSeconds;
    pace_ = 1;
    placeCamera();
}

void MenuBackdrop::onHide() {
    if (stage) stage->setActive(false);
    pace_ = 0;
    if (!applied_) return;
    applied_ = false;
    RenderSettings::setSun(saved_.sun);
    RenderSettings::setAmbientLight(saved_.ambient);
    RenderSettings::setFog(saved_.fog);
    RenderSettings::setSkybox(saved_.sky);
    if (backdrop) backdrop->setEnabled(saved_.backdropDrawn);
}

void MenuBackdrop::onUpdate() {
    const float dt = engine::Time::unscaledDeltaTime();
    sinceInput_ = playerActive() ? 0 : sinceInput_ + dt;
    const float wanted = sinceInput_ < glideSeconds ? 1.0f : 0.0f;
    const float step = easeSeconds > 0 ? dt / easeSeconds : 1.0f;
    pace_ = wanted > pace_ ? std::min(wanted, pace_ + step) : std::max(wanted, pace_ - step);
    if (pace_ <= 0) return;  // at rest: the camera is not touched, so nothing needs drawing
    const float turn = degreesPerSecond * pace_ * dt;
    angle_ = std::fmod(angle_ + turn, 360.0f);
    flown_ += turn;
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

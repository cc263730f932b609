/*
 * Turns the held on-screen buttons into a DriveInput and decides which of them are visible. The
 * latest shown instance registers itself in active_, where CarController looks for it when it
 * reads devices. Input flows only while the component is active and the shared offered_ flag is
 * up; enabled_ remembers whether a set wants to be seen, so setOffered can bring it back.
 */
#include "platform/vehicles/mobile_controls.h"

#include <algorithm>

#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

namespace engine {

namespace {

bool held(GameObject* o) {
    if (!o || !o->activeInHierarchy()) return false;
    auto* b = o->getComponent<ui::Button>();
    return b && b->isHeld();
}

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void MobileControls::showButtons(bool on) {
    const bool wheel = layout == Layout::SteeringWheel;
    for (GameObject* o : {accelerate, brake, handbrake, boost, gear}) setActive(o, on);
    setActive(left, on && !wheel);
    setActive(right, on && !wheel);
    setActive(steeringWheel, on && wheel);
}

void MobileControls::disableControlles() {
    enabled_ = false;
    showButtons(false);
}

void MobileControls::enableControlles() {
    enabled_ = true;
    showButtons(offered_);
}

void MobileControls::setOffered(bool on) {
    offered_ = on;
    if (active_) active_->showButtons(on && active_->enabled_);
}

DriveInput MobileControls::driveInput() const {
    DriveInput in;
    if (!isActiveAndEnabled() || !offered_) return in;
    float go = held(accelerate) ? 1.0f : 0.0f;
    in.throttle = reverse_ ? 0 : go;
    // In reverse gear the accelerate button acts as the brake, which CarController turns into
    // backward drive near a standstill; a car still rolling forward slows down first.
    in.brake = std::max(held(brake) ? 1.0f : 0.0f, reverse_ ? go : 0.0f);
    if (steeringWheel && steeringWheel->activeInHierarchy()) {
        in.steer = std::clamp(steeringWheelValue, -1.0f, 1.0f);
    } else {
        in.steer = (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
    }
    in.handbrake = held(handbrake);
    in.boost = held(boost);
    return in;
}

void MobileControls::onStart() {
    // A second listener would flip reverse_ twice per click and cancel it out, so the button is
    // hooked once.
    if (gearHooked_ || !gear) return;
    if (auto* b = gear->getComponent<ui::Button>()) {
        gearHooked_ = true;
        b->addListener(guarded([this] { reverse_ = !reverse_; }));
    }
}

void MobileControls::onShow() {
    active_ = this;
    if (!offered_) showButtons(false);
}

void MobileControls::onHide() {
    // Hiding an older set must not unregister a newer one that has taken over.
    if (active_ == this) active_ = nullptr;
}

void MobileControls::onDestroy() {
    if (active_ == this) active_ = nullptr;
}

namespace {
const bool kReset =
    ProgramReset::add("MobileControls", {}, [] { MobileControls::setOffered(true); });
}  // namespace

}  // namespace engine

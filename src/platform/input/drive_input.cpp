/*
 * Builds one DriveInput from the state Input holds for the current frame, and merges or bounds
 * such structs. readDriveInput has to run after Input::beginFrame, or it sees the previous frame.
 * combine and clamped depend on their arguments alone.
 */
#include "platform/input/drive_input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/bindings.h"
#include "platform/input/input.h"

namespace engine {

DriveInput readDriveInput() {
    float vertical = Input::getAxis("Vertical");
    DriveInput in;
    const bool pad = Input::gamepadDrives();
    // "Vertical" holds only the difference of the triggers, so both pulled fully cancel to 0
    // there. Reading each trigger separately still gives throttle 1 and brake 1.
    in.throttle = std::max(vertical, pad ? Input::getGamepadAxis(GamepadAxis::TriggerRight) : 0);
    in.brake = std::max(-vertical, pad ? Input::getGamepadAxis(GamepadAxis::TriggerLeft) : 0);
    in.throttle = std::max(in.throttle, 0.0f);
    in.brake = std::max(in.brake, 0.0f);
    in.steer = Input::getAxis("Horizontal");
    in.handbrake = Input::getButton("Jump");
    in.boost = (Input::keyboardDrives() && InputBindings::held(DriveAction::Boost)) ||
               (pad && Input::getGamepadButton(GamepadButton::X));
    return in;
}

DriveInput combine(const DriveInput& a, const DriveInput& b) {
    DriveInput in;
    in.throttle = std::max(a.throttle, b.throttle);
    in.brake = std::max(a.brake, b.brake);
    // On equal strength the steer of `a` wins.
    in.steer = std::fabs(b.steer) > std::fabs(a.steer) ? b.steer : a.steer;
    in.handbrake = a.handbrake || b.handbrake;
    in.boost = a.boost || b.boost;
    return in;
}

DriveInput clamped(const DriveInput& input) {
    // std::clamp lets NaN through, so values that are not finite become 0 first; infinity also
    // gives 0, not the limit.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    DriveInput in = input;
    in.throttle = std::clamp(finite(in.throttle), 0.0f, 1.0f);
    in.brake = std::clamp(finite(in.brake), 0.0f, 1.0f);
    in.steer = std::clamp(finite(in.steer), -1.0f, 1.0f);
    return in;
}

}  // namespace engine

// The one struct every driver fills: keyboard and pad (through readDriveInput), on-screen
// buttons, scripts and the autopilot. Vehicle code reads nothing else.
#pragma once

namespace engine {

struct DriveInput {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
    float steer = 0;     // -1 (full left) .. 1 (full right)
    bool handbrake = false;
    bool boost = false;

    bool operator==(const DriveInput&) const = default;
};

/// This frame's driving input from Input:
///   throttle  "Vertical" above 0, or the right trigger
///   brake     "Vertical" below 0, or the left trigger
///   steer     "Horizontal"
///   handbrake the "Jump" button (the handbrake keys, pad A)
///   boost     the keys bound to boost (both Shift keys to start with), or pad X
/// Keyboard and pad count only while they are set to drive (Input::setDrivingDevices).
DriveInput readDriveInput();

/// Two drivers at once (keyboard plus on-screen buttons, say): the larger throttle and brake,
/// the steer further from centre, either's handbrake and boost.
DriveInput combine(const DriveInput& a, const DriveInput& b);

/// Values forced into their ranges (for inputs from scripts or network data).
DriveInput clamped(const DriveInput& input);

}  // namespace engine

// Small camera and follow helpers. Each acts in the frame step, after the frame's physics
// steps, so it sees where the bodies went. Targets are plain pointers: clear them before the
// target object is destroyed on its own (a scene change takes both together).
#pragma once

#include "platform/core/object.h"

namespace engine {

/// Keeps its object at `offset` from a target.
class Follow : public Component {
  public:
    Transform* target = nullptr;
    /// Metres; in world axes, or in the target's own axes with `relativeToTarget`.
    Vec3 offset;
    bool relativeToTarget = false;
    /// 0 sticks exactly; otherwise how fast it closes the gap, 1/s (about 63% in 1/smoothing s).
    float smoothing = 0;

  protected:
    void onUpdate() override;
};

/// Turns its object toward a target (a ramp camera watching the car jump).
class LookAtCamera : public Component {
  public:
    Transform* target = nullptr;
    /// 0 turns at once; otherwise how fast it turns, 1/s.
    float damping = 6;

  protected:
    void onShow() override { snap_ = damping <= 0; }
    void onUpdate() override;

  private:
    bool snap_ = false;
};

/// Circles a target: drag with the left mouse button (a touch drag arrives as one) or push a
/// gamepad's right stick to turn, the wheel to zoom.
class OrbitCamera : public Component {
  public:
    Transform* target = nullptr;
    float distance = 8;  ///< metres
    float minDistance = 3;
    float maxDistance = 25;
    /// Degrees; yaw about the target's vertical, pitch above the horizon.
    float yaw = 0;
    float pitch = 20;
    float minPitch = -10;
    float maxPitch = 80;
    /// Degrees per pixel dragged.
    float dragSpeed = 0.3f;
    /// Degrees per second with the right stick pushed all the way.
    float stickSpeed = 120;
    /// Metres per wheel notch.
    float zoomSpeed = 1;
    /// Height of the point looked at above the target's origin, metres.
    float lookHeight = 0.5f;

  protected:
    void onUpdate() override;
};

/// Eases `current` toward `target` at `rate` per second over `dt` seconds: 0 = no move, a large
/// rate = there at once. Frame-rate independent.
float smoothFactor(float rate, float dt);

}  // namespace engine

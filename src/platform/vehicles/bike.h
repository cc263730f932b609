// The motorbike: its controller, its follow camera and the switcher that hands control from one
// bike (or car) to another.
//
// Controls: in `simple` mode "Vertical" up is throttle, down brakes, "Horizontal" steers and the
// "Jump" button (Space, pad A) brakes hard; in `touch` mode the on-screen controls write
// `touchThrottle`, `touchSteer` and `touchBrake`.
#pragma once

#include <vector>

#include "platform/core/object.h"

namespace engine {

class Rigidbody;
class WheelCollider;
class AudioSource;

/// How a bike reads its rider. The same numbers as the game's own ControlMode (simple 1,
/// touch 2), which platform code cannot name: the game converts between the two.
enum class BikeControlMode { simple = 1, touch = 2 };

class BikeController : public Component {
  public:
    BikeControlMode controlMode = BikeControlMode::simple;
    float touchThrottle = 0;  ///< 0..1
    float touchSteer = 0;     ///< -1..1
    bool touchBrake = false;

    /// Newton-metres on the rear wheel at full throttle; on each wheel at full brake.
    float motorTorque = 450;
    float brakeTorque = 900;
    /// km/h.
    float topSpeed = 140;
    /// Degrees of lock at a standstill and at top speed.
    float steerAngle = 30;
    float highSpeedSteerAngle = 6;
    /// Degrees the bike leans into a full-lock turn at speed.
    float maxLean = 35;

    // Found in the children when null: the wheel furthest forward is the front one.
    WheelCollider* frontWheel = nullptr;
    WheelCollider* rearWheel = nullptr;
    AudioSource* engineSound = nullptr;
    /// Where the camera sits in the rider's view and in the chase view (objects on the bike);
    /// either may be absent.
    Transform* riderView = nullptr;
    Transform* cameraView = nullptr;

    /// km/h, never negative.
    float speed() const;
    /// Degrees of lean asked of the stabiliser, positive to the right.
    float lean() const { return lean_; }
    float brakeInput() const { return brakeInput_; }
    Rigidbody* body() const { return body_; }

  protected:
    void onStart() override;
    void onFixedUpdate() override;
    void onUpdate() override;
    void onHide() override;

  private:
    void findParts();
    Rigidbody* body_ = nullptr;
    float lean_ = 0;
    float brakeInput_ = 0;
    float throttle_ = 0;
};

/// Follows a vehicle (bike or car): behind and above it in the chase view, or riding along on
/// the bike's `riderView`.
class BikeCamera : public Component {
  public:
    enum class View { Chase, Rider };

    GameObject* target = nullptr;
    View view = View::Chase;
    float distance = 4.5f;  ///< metres behind, when the target has no camera view
    float height = 1.8f;    ///< metres above
    float damping = 4;      ///< 1/s; 0 sticks exactly
    /// Taken from the target's BikeController when the target changes; may stay null.
    Transform* riderView = nullptr;
    Transform* cameraView = nullptr;

  protected:
    void onUpdate() override;

  private:
    GameObject* seen_ = nullptr;
};

/// Makes one vehicle of `bikes` the controlled one.
class BikeSwitcher : public Component {
  public:
    std::vector<GameObject*> bikes;
    /// The camera that follows the controlled bike; the one on this object when null.
    BikeCamera* camera = nullptr;

    /// Switches the controller (BikeController, or CarController for a car) of entry `index`
    /// on and every other entry's off, and points the camera at it. An index outside the list
    /// is logged and changes nothing.
    void activate(int index);
    int activeIndex() const { return active_; }

  private:
    int active_ = -1;
};

}  // namespace engine

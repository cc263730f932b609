// The player's car (and the body of every AI car): turns one DriveInput into wheel torques and
// steering, with six driving-behaviour presets.
//
// Controls (what fills DriveInput):
//   throttle   "Vertical" up (W, Up arrow, right trigger) or the accelerate button
//   brake      "Vertical" down (S, Down arrow, left trigger) or the brake button; held at a
//              standstill it drives backward
//   steer      "Horizontal" (A/D, arrows, left stick), the left/right buttons or the wheel
//   handbrake  Space, pad A, or the handbrake button: locks the rear wheels (drifts, hairpins)
//   boost      Shift, pad X, or the boost button: nitro while the tank lasts
// In the air (for stunts): brake lifts the nose, throttle with the handbrake dips it, steer
// turns the car and steer with the handbrake rolls it. Throttle alone does nothing there, so
// holding it through a jump lands the car as it left.
#pragma once

#include <array>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/input/drive_input.h"

namespace engine {

class AudioSource;
class Rigidbody;
class WheelCollider;

enum class DriveType { RearWheels, FrontWheels, AllWheels };

/// One driving behaviour. Torques are per driven wheel at full input.
struct DrivingPreset {
    const char* name;
    const char* description;
    DriveType drive;
    float motorTorque;          ///< newton-metres per driven wheel
    float brakeTorque;          ///< newton-metres per wheel
    float handbrakeTorque;      ///< newton-metres per rear wheel
    float topSpeed;             ///< km/h
    float reverseSpeed;         ///< km/h
    float steerAngle;           ///< degrees of lock at a standstill
    float highSpeedSteerAngle;  ///< degrees of lock at top speed
    /// 0..1: how much drive is taken off a wheel that spins.
    float tractionControl;
    /// 0..1: share of the sideways slide turned back into the heading, per second and a half.
    float steerHelper;
    /// Multiplies the anti-roll bars.
    float stability;
    float angularDrag;  ///< 1/s
    float downforce;    ///< newtons per (m/s)²
    float frontGrip;    ///< multiplies the front tyres' friction
    float rearGrip;
    float massScale;      ///< multiplies the body's mass
    float boostTorque;    ///< multiplies the drive while boosting
    float boostTopSpeed;  ///< km/h while boosting
    /// Radians per second squared of pitch, yaw and roll that full input gives in the air.
    float airControl;
    /// How hard the car levels itself in the air (1/s²); low values let it flip.
    float airUpright;
};

inline constexpr int kDrivingPresetCount = 6;
/// 0 "Balanced", 1 "Grip", 2 "Drift", 3 "Arcade", 4 "Heavy", 5 "Stunt". Out-of-range numbers
/// give preset 0.
const DrivingPreset& drivingPreset(int index);

class CarController : public Component {
  public:
    /// While up (a reset in progress), every car cuts its throttle and brakes fully.
    static inline bool isResetting = false;
    /// The driving-behaviour preset every car uses unless it has its own (0..5).
    static inline int behaviorPreset = 0;

    /// Filled by scripts, the autopilot and AI drivers; read every physics step.
    DriveInput input;
    /// Also read the keyboard, the pad and the on-screen buttons (the player's car).
    bool readDevices = true;
    /// A preset of its own instead of behaviorPreset (AI cars); -1 follows behaviorPreset.
    int presetOverride = -1;
    /// km/h; above 0 replaces the preset's top speed (AI cars drive at their own).
    float topSpeedOverride = 0;

    // Found in the children when left null: by position, front is +Z and left is -X.
    WheelCollider* frontLeft = nullptr;
    WheelCollider* frontRight = nullptr;
    WheelCollider* rearLeft = nullptr;
    WheelCollider* rearRight = nullptr;
    /// Its pitch follows the engine speed; found on the object or its children when null.
    AudioSource* engineSound = nullptr;

    /// Brake applied in the latest physics step, 0..1; exactly 0 while released.
    float brakeInput() const { return brakeInput_; }
    float throttleInput() const { return throttleInput_; }
    /// km/h, never negative (for the HUD).
    float speed() const;
    /// km/h along the car's heading; negative backing up.
    float forwardSpeed() const;
    /// Revolutions per minute of the engine, idle to redline; gear 1..5, -1 in reverse.
    float engineRpm() const { return engineRpm_; }
    int gear() const { return gear_; }
    /// Nitro left, 0..1.
    float nitro() const { return nitro_; }
    bool isBoosting() const { return boosting_; }
    /// Wheels on the ground after the latest step.
    int groundedWheels() const;
    /// The preset in use.
    int activePreset() const { return applied_; }
    const DrivingPreset& preset() const { return drivingPreset(applied_); }
    Rigidbody* body() const { return body_; }

    static constexpr float kIdleRpm = 900;
    static constexpr float kRedlineRpm = 7000;

  protected:
    void onCreate() override;
    void onStart() override;
    void onFixedUpdate() override;
    void onUpdate() override;
    void onHide() override;

  private:
    void findParts();
    void applyPreset(int index);
    DriveInput gather() const;
    void updateEngine(float dt, float kmh, float throttle, bool reversing);

    Rigidbody* body_ = nullptr;
    std::array<WheelCollider*, 4> wheels_{};
    std::array<float, 4> baseFriction_{};
    float baseMass_ = 0;
    bool haveBase_ = false;
    int applied_ = -1;
    float brakeInput_ = 0;
    float throttleInput_ = 0;
    float engineRpm_ = kIdleRpm;
    int gear_ = 1;
    float nitro_ = 1;
    bool boosting_ = false;
};

/// Every program reset puts these back to their start-up values.
inline const bool kCarControllerReset = ProgramReset::add(
    "CarController",
    {ENGINE_INITIAL(CarController, isResetting), ENGINE_INITIAL(CarController, behaviorPreset)});

}  // namespace engine

// Raycast vehicles: a dynamic chassis body carried by wheels that are rays with springs.
//
// After each step every wheel casts a ray from its connection point along its suspension
// direction; what it reports is what that ray found. At the next step a wheel that touches
// pushes the chassis up with a spring and damper and grips the ground with a friction circle:
// motor, brake and sideways grip share at most `frictionSlip` times the wheel's load.
//
// The chassis frame is the body's frame: +X right, +Y up, +Z forward, so a positive steering
// angle turns toward +X.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/ids.h"

namespace engine::physics {

struct WheelSetup {
    /// Top of the suspension in the chassis body's frame, metres.
    Vec3 connectionPoint;
    /// Suspension direction (the way the wheel drops) and axle, in the chassis frame.
    Vec3 direction{0, -1, 0};
    Vec3 axle{1, 0, 0};
    /// Distance from the connection point to the wheel centre with the spring unloaded, metres.
    float suspensionRestLength = 0.35f;
    /// How far the spring can compress before it bottoms out, metres.
    float maxSuspensionTravel = 0.25f;
    /// Newtons per metre of compression.
    float suspensionStiffness = 45000.0f;
    /// Newton-seconds per metre, while compressing and while extending.
    float dampingCompression = 3500.0f;
    float dampingRelaxation = 4500.0f;
    /// Cap on the spring's push, newtons; keeps hard landings from launching the chassis.
    float maxSuspensionForce = 60000.0f;
    float radius = 0.36f;  ///< metres
    /// Kilograms; only sets how fast the wheel spins up in the air or under wheelspin.
    float mass = 20.0f;
    /// Peak tyre force as a multiple of the wheel's load (a friction coefficient).
    float frictionSlip = 1.6f;
    /// How much of the motor and brake grip the friction circle allows compared with the
    /// sideways grip; above 1 the tyre holds more lengthwise than sideways.
    float longitudinalGrip = 1.2f;
    /// Height of the tyre forces: 1 applies them at the contact patch, 0 at the centre of mass.
    /// Small values stop sideways grip from rolling the car over.
    float rollInfluence = 0.15f;
};

/// Couples two wheels of one axle: the more compressed side pushes the chassis up, the other
/// down, which resists body roll.
struct AntiRollBar {
    int wheelA = 0;
    int wheelB = 1;
    float stiffness = 20000.0f;  ///< newtons per metre of compression difference
};

struct VehicleTuning {
    /// Rolling resistance as a fraction of each grounded wheel's load.
    float rollingResistance = 0.015f;
    /// Pushes the chassis onto the ground while a wheel touches: newtons per (m/s)² of speed.
    float downforce = 1.5f;
    /// Keeps the chassis at its lean angle about its forward axis, always (two-wheelers):
    /// angular acceleration per radian of error (1/s²) and per rad/s of roll rate (1/s).
    float uprightStiffness = 0.0f;
    float uprightDamping = 0.0f;
    /// While no wheel touches: turns the chassis level in pitch and roll (1/s²) and damps its
    /// spin (1/s), so that a jump ends on the wheels.
    float airUprightStiffness = 0.0f;
    float airAngularDamping = 0.0f;
};

struct VehicleDef {
    std::vector<WheelSetup> wheels;
    std::vector<AntiRollBar> antiRollBars;
    VehicleTuning tuning;
};

/// What the controller sets each step; held until changed.
struct WheelInput {
    float motorTorque = 0;  ///< newton-metres, positive drives toward +Z
    float brakeTorque = 0;  ///< newton-metres, never negative
    float steerAngle = 0;   ///< degrees about the suspension axis, positive toward +X
};

/// What a wheel reports after the latest step.
struct WheelState {
    bool grounded = false;
    /// Whether the wheel has touched the ground since the vehicle was made.
    bool touchedGround = false;
    /// Ground contact, world; while airborne, the last one (kept from the last grounded step),
    /// or the end of the suspension ray if the wheel has never touched.
    Vec3 contactPoint;
    /// Ground normal at that contact; the chassis' up (minus the suspension direction) if the
    /// wheel has never touched.
    Vec3 contactNormal{0, 1, 0};
    ColliderId groundCollider;  ///< null while airborne
    uint64_t groundUserId = 0;
    /// Metres: 0 at rest length, up to maxSuspensionTravel.
    float compression = 0;
    /// Newtons pushing the wheel onto the ground.
    float load = 0;
    /// World pose of the wheel for drawing it (steering and spin included).
    Vec3 position;
    Quat rotation;
    /// Revolutions per minute, positive rolling toward +Z.
    float rpm = 0;
    /// Spin angle about the axle, degrees in [0, 360).
    float rotationAngle = 0;
    /// Metres per second the tyre surface moves over the ground along the wheel's forward
    /// direction: positive spinning (wheelspin), negative sliding behind (a locked brake).
    float forwardSlip = 0;
    /// Metres per second the contact patch slides sideways, positive toward the wheel's right.
    float sidewaysSlip = 0;
};

/// A tuned vehicle: the chassis body, its collider and its wheels, all in the chassis frame.
struct VehiclePreset {
    BodyDef body;
    ColliderDef chassis;
    VehicleDef vehicle;
};

/// Arcade stunt car, 1200 kg, four wheels, rear-wheel drive in mind; stable at 30 to 60 m/s.
/// Wheel order: front left, front right, rear left, rear right.
VehiclePreset carPreset();
/// Motorbike, 260 kg with its rider, two wheels in line kept upright by a stabilising torque.
/// Wheel order: front, rear.
VehiclePreset motorbikePreset();

}  // namespace engine::physics

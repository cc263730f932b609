// Tuned vehicles. The numbers were settled by the handling tests: a car that holds 60 m/s on a
// straight, lands jumps on its wheels and does not tip over small bumps, and a motorbike that
// stays up while it drives and steers.
#include "platform/physics/vehicle.h"

namespace engine::physics {

VehiclePreset carPreset() {
    VehiclePreset p;
    p.body.type = BodyType::Dynamic;
    p.body.mass = 1200.0f;
    // Well below the chassis box: about 0.3 m above the road, less than a fifth of the track
    // width, so sideways grip alone cannot roll the car.
    p.body.centerOfMass = {0, -0.3f, 0};
    p.body.linearDamping = 0.05f;
    p.body.angularDamping = 0.6f;
    p.body.allowSleep = false;
    p.body.continuousCollision = true;

    // Its underside sits 0.45 m above the road at rest, 0.3 m with the springs fully in, so
    // that kerbs and bumps meet the wheels rather than the body.
    p.chassis = ColliderDef::box({0.9f, 0.25f, 2.1f}, {0, 0.1f, 0});
    p.chassis.material = {0.3f, 0.0f};

    WheelSetup wheel;
    wheel.direction = {0, -1, 0};
    wheel.axle = {1, 0, 0};
    wheel.suspensionRestLength = 0.3f;
    wheel.maxSuspensionTravel = 0.2f;
    // About 2 Hz bounce for a quarter of the car's weight, damped at 0.6 of critical going in
    // and 0.5 coming out, so that a row of bumps neither sets the car bouncing nor holds its
    // wheels up in the air.
    wheel.suspensionStiffness = 45000.0f;
    wheel.dampingCompression = 4500.0f;
    wheel.dampingRelaxation = 3500.0f;
    wheel.maxSuspensionForce = 60000.0f;
    wheel.radius = 0.36f;
    wheel.mass = 20.0f;
    wheel.longitudinalGrip = 1.2f;
    wheel.rollInfluence = 0.15f;
    const float track = 0.8f, front = 1.35f, rear = -1.3f;
    for (Vec3 at : {Vec3{-track, 0, front}, Vec3{track, 0, front}, Vec3{-track, 0, rear},
                    Vec3{track, 0, rear}}) {
        wheel.connectionPoint = at;
        // A little more grip at the back keeps the car pointing where it goes at speed.
        wheel.frictionSlip = at.z > 0 ? 1.6f : 1.75f;
        p.vehicle.wheels.push_back(wheel);
    }
    p.vehicle.antiRollBars = {{0, 1, 25000.0f}, {2, 3, 15000.0f}};
    p.vehicle.tuning.rollingResistance = 0.015f;
    p.vehicle.tuning.downforce = 1.5f;
    p.vehicle.tuning.airUprightStiffness = 6.0f;
    p.vehicle.tuning.airAngularDamping = 1.5f;
    return p;
}

VehiclePreset motorbikePreset() {
    VehiclePreset p;
    p.body.type = BodyType::Dynamic;
    p.body.mass = 260.0f;
    p.body.centerOfMass = {0, -0.2f, 0};
    p.body.linearDamping = 0.05f;
    p.body.angularDamping = 1.0f;
    p.body.allowSleep = false;
    p.body.continuousCollision = true;

    p.chassis = ColliderDef::box({0.2f, 0.35f, 0.85f}, {0, 0.1f, 0});
    p.chassis.material = {0.3f, 0.0f};

    WheelSetup wheel;
    wheel.suspensionRestLength = 0.3f;
    wheel.maxSuspensionTravel = 0.2f;
    wheel.suspensionStiffness = 20000.0f;
    wheel.dampingCompression = 4500.0f;
    wheel.dampingRelaxation = 3500.0f;
    wheel.maxSuspensionForce = 20000.0f;
    wheel.radius = 0.33f;
    wheel.mass = 12.0f;
    wheel.frictionSlip = 1.5f;
    wheel.longitudinalGrip = 1.2f;
    wheel.rollInfluence = 0.05f;
    for (float z : {0.72f, -0.72f}) {
        wheel.connectionPoint = {0, 0, z};
        p.vehicle.wheels.push_back(wheel);
    }
    // Two wheels in line cannot hold the bike up: the stabiliser does, near critically damped
    // and stiff enough that gravity bends a held lean by only a degree or two.
    p.vehicle.tuning.uprightStiffness = 250.0f;
    p.vehicle.tuning.uprightDamping = 30.0f;
    p.vehicle.tuning.rollingResistance = 0.015f;
    p.vehicle.tuning.downforce = 0.4f;
    p.vehicle.tuning.airUprightStiffness = 4.0f;
    p.vehicle.tuning.airAngularDamping = 1.5f;
    return p;
}

}  // namespace engine::physics

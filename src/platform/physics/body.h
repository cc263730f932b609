// Rigid bodies: what a body is made of before its colliders are attached.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace engine::physics {

enum class BodyType : uint8_t {
    Static,     ///< never moves unless its pose is set; no mass
    Dynamic,    ///< moved by gravity, contacts, forces and impulses
    Kinematic,  ///< a dynamic body frozen in place; moves only when its pose is set
};

/// Position (metres) and rotation of a body's own frame in the world.
struct Pose {
    Vec3 position;
    Quat rotation;
};

/// Everything a body needs when it is created. A kinematic body keeps its mass and damping so
/// that switching it back to dynamic restores them.
struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vec3 position;
    Quat rotation;
    /// Kilograms; must be positive for dynamic and kinematic bodies.
    float mass = 1.0f;
    /// Centre of mass in the body's frame, metres. Lowering it keeps a vehicle on its wheels.
    Vec3 centerOfMass;
    /// Principal moments of inertia about the centre of mass, kg·m², along the body's axes. Zero
    /// derives them from the enabled colliders and the mass.
    Vec3 inertia;
    /// Velocity lost per second as a rate (1/s): v decays as exp(-damping × t). 0 keeps it.
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    /// Metres per second.
    Vec3 linearVelocity;
    /// Radians per second about each world axis.
    Vec3 angularVelocityRadians;
    /// False keeps the body awake even when it rests (a vehicle always stays awake).
    bool allowSleep = true;
    /// Sweeps fast motion so the body cannot pass through thin geometry in one step.
    bool continuousCollision = false;
};

}  // namespace engine::physics

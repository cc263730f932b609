// The physics world: rigid bodies and their colliders, triggers, queries and raycast vehicles,
// stepped at a fixed rate.
//
// One thread, no wall clock: the same calls in the same order give bit-identical results, which
// stateHash() lets tests check. Each step() is one simulation step of the given length, then
// the trigger pairs are gathered and compared with the previous step's. Bodies and colliders
// are referred to by handles; calling a mutating function with a handle that is not valid is a
// programmer error (checked; the call then does nothing); getters answer a neutral value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/events.h"
#include "platform/physics/explosion.h"
#include "platform/physics/ids.h"
#include "platform/physics/query.h"
#include "platform/physics/vehicle.h"

namespace engine::physics {

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Metres per second squared; (0, -9.81, 0) by default.
    void setGravity(Vec3 gravity);
    Vec3 gravity() const;

    /// One step of `dt` seconds (the game uses 0.02): wheel forces, gravity, contacts,
    /// integration, wheel rays, then the trigger events. Forces and wheel inputs set before the
    /// call act during it; the forces are then cleared, the wheel inputs kept.
    void step(float dt);
    uint64_t stepCount() const;

    // Bodies -----------------------------------------------------------------------------------

    BodyId createBody(const BodyDef& def);
    /// Removes the body with its colliders and vehicle; they produce no further events.
    void destroyBody(BodyId body);
    bool isValid(BodyId body) const;

    BodyType bodyType(BodyId body) const;
    /// Freezes a dynamic body in place (velocities cleared) or gives it back to the simulation.
    void setKinematic(BodyId body, bool kinematic);
    bool isKinematic(BodyId body) const;

    Pose pose(BodyId body) const;
    /// Puts the body at a pose at once, with no motion in between. `clearVelocity` stops both
    /// its linear and angular motion; otherwise they carry on.
    void teleport(BodyId body, Vec3 position, Quat rotation, bool clearVelocity);
    /// Moves a kinematic body over the next step, so that it pushes dynamic bodies on its way.
    /// On any other body it is a teleport that keeps the velocity.
    void moveKinematic(BodyId body, Vec3 position, Quat rotation);

    /// Metres per second.
    Vec3 linearVelocity(BodyId body) const;
    void setLinearVelocity(BodyId body, Vec3 velocity);
    /// Radians per second.
    Vec3 angularVelocityRadians(BodyId body) const;
    void setAngularVelocityRadians(BodyId body, Vec3 velocity);
    /// Velocity of the body's material at a world point, metres per second.
    Vec3 pointVelocity(BodyId body, Vec3 worldPoint) const;

    /// Newtons, for the next step only. Ignored on static and kinematic bodies, as are the
    /// impulses, torques and explosions below.
    void addForce(BodyId body, Vec3 force);
    void addForceAtPoint(BodyId body, Vec3 force, Vec3 worldPoint);
    /// Newton-metres, for the next step only.
    void addTorque(BodyId body, Vec3 torque);
    /// Newton-seconds, changing the velocity at once.
    void addImpulse(BodyId body, Vec3 impulse);
    void addImpulseAtPoint(BodyId body, Vec3 impulse, Vec3 worldPoint);
    void addTorqueImpulse(BodyId body, Vec3 angularImpulse);
    /// Applies the explosion at the body's point nearest its centre (over its enabled solid
    /// colliders; the centre of mass without any). Returns false if it was out of reach.
    bool addExplosionImpulse(BodyId body, const Explosion& explosion);

    float mass(BodyId body) const;
    void setMass(BodyId body, float kilograms);
    /// In the body's frame, metres. The body's pose stays where it is.
    void setCenterOfMass(BodyId body, Vec3 localPoint);
    Vec3 worldCenterOfMass(BodyId body) const;
    void setDamping(BodyId body, float linearPerSecond, float angularPerSecond);
    void setSleepAllowed(BodyId body, bool allowed);
    bool isSleeping(BodyId body) const;
    void wakeUp(BodyId body);

    // Colliders --------------------------------------------------------------------------------

    /// Registers triangles (three indices each). Identical data gives back the same mesh, so
    /// every copy of a track piece shares one shape. Bad data is logged and refused.
    Result<MeshId> createMesh(std::span<const Vec3> positions, std::span<const uint32_t> indices);

    /// Mesh colliders go on static bodies only, and never as triggers; shapes need positive
    /// sizes. A refused collider is logged and answered with a null handle.
    ColliderId addCollider(BodyId body, const ColliderDef& def);
    void removeCollider(ColliderId collider);
    bool isValid(ColliderId collider) const;
    void setColliderEnabled(ColliderId collider, bool enabled);
    /// False for a disabled collider and for one that no longer exists.
    bool isColliderEnabled(ColliderId collider) const;
    BodyId colliderBody(ColliderId collider) const;
    uint64_t colliderUserId(ColliderId collider) const;
    bool isTrigger(ColliderId collider) const;
    void setColliderMaterial(ColliderId collider, PhysicsMaterial material);

    /// Trigger pairs found after the latest step, sorted by trigger then other collider. Handlers
    /// that switch colliders off should skip later events whose colliders are no longer enabled.
    const std::vector<TriggerEvent>& triggerEvents() const;

    // Queries ----------------------------------------------------------------------------------

    /// Closest hit along `direction` (need not be unit) within `maxDistance` metres.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  const QueryFilter& filter = {}) const;
    /// Enabled colliders overlapping a sphere or a box, sorted by handle.
    std::vector<ColliderId> overlapSphere(Vec3 centre, float radius,
                                          const QueryFilter& filter = {}) const;
    std::vector<ColliderId> overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation,
                                       const QueryFilter& filter = {}) const;

    // Vehicles ---------------------------------------------------------------------------------

    /// Makes a dynamic body a vehicle carried by `def.wheels`. The body never sleeps after.
    VehicleId createVehicle(BodyId chassis, const VehicleDef& def);
    void destroyVehicle(VehicleId vehicle);
    bool isValid(VehicleId vehicle) const;
    BodyId vehicleBody(VehicleId vehicle) const;
    int wheelCount(VehicleId vehicle) const;
    void setWheelInput(VehicleId vehicle, int wheel, const WheelInput& input);
    WheelInput wheelInput(VehicleId vehicle, int wheel) const;
    const WheelState& wheelState(VehicleId vehicle, int wheel) const;
    /// Lean the stabiliser holds, degrees about the chassis' forward axis (positive leans
    /// toward +X); only matters with VehicleTuning::uprightStiffness.
    void setLean(VehicleId vehicle, float degrees);
    /// Metres per second along the chassis' +Z.
    float forwardSpeed(VehicleId vehicle) const;
    /// Creates the preset's body, chassis collider and vehicle at a pose.
    struct SpawnedVehicle {
        BodyId body;
        ColliderId chassis;
        VehicleId vehicle;
    };
    SpawnedVehicle spawnVehicle(const VehiclePreset& preset, Vec3 position, Quat rotation,
                                uint64_t chassisUserId);

    // Checks -----------------------------------------------------------------------------------

    /// Hash of every body's pose and velocities, every wheel and the trigger pairs.
    uint64_t stateHash() const;

    /// Opaque outside this module; its own files see it through world_internal.h.
    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics

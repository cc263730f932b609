// Internal to the physics module: the Bullet objects behind PhysicsWorld. Carries no promise to
// other modules and is included by this module's .cpp files only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/assert.h"
#include "platform/physics/world.h"

namespace engine::physics {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q.normalized()), toBt(p));
}

// Broadphase groups. Triggers join no pairs at all: they are only ever asked by contact tests
// after the step, so they cost nothing inside it.
inline constexpr int kGroupDynamic = 1;
inline constexpr int kGroupStatic = 2;
inline constexpr int kGroupKinematic = 4;
inline constexpr int kGroupTrigger = 16;
inline constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic;
inline constexpr int kMaskStatic = kGroupDynamic;
inline constexpr int kMaskKinematic = kGroupDynamic;
inline constexpr int kMaskTrigger = 0;

struct MeshRec {
    uint64_t contentHash = 0;
    std::vector<btScalar> positions;  // x, y, z per vertex
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderRec {
    uint32_t generation = 0;
    bool alive = false;
    uint32_t body = 0;  // body slot
    ColliderDef def;
    std::unique_ptr<btCollisionShape> ownShape;  // primitives and scaled meshes
    btCollisionShape* shape = nullptr;           // ownShape or a shared mesh shape
    // Triggers and the solid colliders of static bodies are collision objects of their own;
    // the solid colliders of moving bodies are children of the body's compound shape.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
};

struct BodyRec {
    uint32_t generation = 0;
    bool alive = false;
    bool isStatic = false;
    bool kinematic = false;
    Pose staticPose;                            // static bodies only
    std::unique_ptr<btCompoundShape> compound;  // moving bodies only
    std::unique_ptr<btRigidBody> rigid;         // moving bodies only
    std::vector<uint32_t> colliders;            // collider slots in creation order
    std::vector<uint32_t> children;             // compound child index → collider slot
    Vec3 centerOfMass;
    float mass = 1;
    Vec3 inertiaOverride;
    float linearDamping = 0, angularDamping = 0;
    bool allowSleep = true;
    int vehicle = -1;  // vehicle slot
};

// Per-wheel values of the latest step, kept between the ray pass and the force pass.
struct WheelRuntime {
    WheelInput input;
    WheelState state;
    Quat mount;            // wheel axes in the chassis frame: +X axle, +Y against the drop
    float spin = 0;        // rad/s
    float angle = 0;       // radians in [0, 2π)
    float spinExcess = 0;  // m/s the tyre surface runs ahead of the ground
    float suspensionLength = 0;
    float bottomedBy = 0;  // metres the ground reaches past full compression
    btVector3 hardPoint{0, 0, 0}, direction{0, -1, 0}, axle{1, 0, 0};  // world, this step
    btVector3 contact{0, 0, 0}, normal{0, 1, 0};
    btVector3 tyreNormal{0, 1, 0};  // the ground plane the tyre grips: `normal` unless too steep
    // The moving body under the wheel, looked up again from state.groundCollider before use:
    // it may have been removed between two steps.
    btRigidBody* ground = nullptr;

    // Tyre solver scratch for the current step.
    btVector3 applyPoint{0, 0, 0}, forward{0, 0, 1}, side{1, 0, 0};
    btScalar denomForward = 0, denomSide = 0;
    btScalar motorImpulse = 0, brakeLimit = 0, gripLimit = 0;
    btScalar accLong = 0, accLat = 0, accBrake = 0, accStop = 0;
    bool gripping = false;  // has a usable friction frame this step
    bool saturated = false;
};

struct VehicleRec {
    uint32_t generation = 0;
    bool alive = false;
    uint32_t body = 0;
    VehicleDef def;
    std::vector<WheelRuntime> wheels;
    float lean = 0;  // degrees
};

struct TriggerPair {
    ColliderId trigger;
    ColliderId other;
    auto operator<=>(const TriggerPair&) const = default;
    bool operator==(const TriggerPair&) const = default;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<BodyRec> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<ColliderRec> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<VehicleRec> vehicles;
    std::vector<uint32_t> freeVehicles;
    std::vector<MeshRec> meshes;
    std::vector<TriggerPair> pairs;  // overlapping after the latest step, sorted
    std::vector<TriggerEvent> events;
    uint64_t steps = 0;

    BodyRec* body(BodyId id);
    const BodyRec* body(BodyId id) const;
    ColliderRec* collider(ColliderId id);
    const ColliderRec* collider(ColliderId id) const;
    VehicleRec* vehicle(VehicleId id);
    const VehicleRec* vehicle(VehicleId id) const;
    BodyId bodyId(uint32_t slot) const { return {slot + 1, bodies[slot].generation}; }
    ColliderId colliderId(uint32_t slot) const { return {slot + 1, colliders[slot].generation}; }

    Pose bodyPose(const BodyRec& b) const;
    btTransform colliderWorldTransform(const BodyRec& b, const ColliderRec& c) const;
    /// Collider slot hit on `object`, given the compound child index (ignored for objects that
    /// are a single collider); -1 if none.
    int colliderSlotOf(const btCollisionObject* object, int childIndex) const;

    struct RayResult {
        int slot = -1;  // collider slot hit, -1 for none
        btScalar fraction = 1;
        btVector3 normal{0, 1, 0};  // world, not yet normalised or turned toward the origin
    };
    RayResult castRay(const btVector3& from, const btVector3& to, const QueryFilter& filter) const;

    void rebuildCompound(BodyRec& b);
    void updateMassProperties(BodyRec& b);
    void addRigidToWorld(BodyRec& b);
    void syncColliderObjects(BodyRec& b);
    void addColliderObject(ColliderRec& c);
    void removeColliderObject(ColliderRec& c);
    void forgetPairsOf(ColliderId id);
    void gatherTriggerEvents();

    // Vehicles (vehicle.cpp).
    void castWheels(VehicleRec& v);
    void driveWheels(VehicleRec& v, float dt);
    void updateWheelPoses(VehicleRec& v);
};

/// The compound child a contact touched: the wrapper just below the object's own root wrapper;
/// -1 for an object that is not a compound.
inline int compoundChildIndex(const btCollisionObjectWrapper* w) {
    while (w->m_parent && w->m_parent->m_parent) w = w->m_parent;
    return w->m_parent ? w->m_index : -1;
}

/// Point of a body's enabled solid colliders nearest `point` (explosion.cpp); the centre of mass
/// when it has none.
Vec3 closestPointOnBody(const PhysicsWorld::Impl& impl, const BodyRec& b, Vec3 point);

}  // namespace engine::physics

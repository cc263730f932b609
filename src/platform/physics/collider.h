// Colliders: shapes attached to a body with a local pose, solid or trigger, switchable at run
// time.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/physics/ids.h"

namespace engine::physics {

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };
enum class Axis : uint8_t { X, Y, Z };

/// Surface response. Bullet combines two touching colliders by multiplying their values.
struct PhysicsMaterial {
    float friction = 0.5f;     ///< Coulomb coefficient
    float restitution = 0.0f;  ///< 0 = no bounce, 1 = elastic
};

struct ColliderDef {
    ShapeType shape = ShapeType::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  ///< box, metres
    float radius = 0.5f;                 ///< sphere and capsule, metres
    float height = 2.0f;  ///< capsule: total length along `axis` including both caps, metres
    Axis axis = Axis::Y;  ///< capsule
    MeshId mesh;          ///< mesh: registered with PhysicsWorld::createMesh
    Vec3 meshScale = Vec3::one();  ///< mesh: per-axis scale; the triangle data stays shared

    /// Pose relative to the body's frame.
    Vec3 position;
    Quat rotation;

    /// A trigger never pushes anything; it reports overlaps with solid colliders instead.
    bool isTrigger = false;
    /// A disabled collider neither collides nor triggers nor shows up in queries.
    bool enabled = true;
    /// The caller's own number (object and tag); reported back in events and query hits.
    uint64_t userId = 0;
    /// 0 to 31, tested against a query's layer mask.
    uint8_t layer = 0;
    /// For a body with several solid colliders, Bullet takes the first enabled one's material.
    PhysicsMaterial material;

    static ColliderDef box(Vec3 halfExtents, Vec3 position = {}, Quat rotation = {});
    static ColliderDef sphere(float radius, Vec3 position = {});
    static ColliderDef capsule(float radius, float height, Axis axis = Axis::Y, Vec3 position = {},
                               Quat rotation = {});
    static ColliderDef triangleMesh(MeshId mesh, Vec3 scale = Vec3::one());
};

}  // namespace engine::physics

// The scene's physics: one PhysicsWorld per scene, stepped by the frame loop, with the
// components of components.h registered in it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "platform/physics/world.h"

namespace engine {

class PhysicsSystem : public SceneSystem {
  public:
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;

    /// The system of a component's scene, made on first use.
    static PhysicsSystem& of(const Component& component);

    physics::PhysicsWorld& world() { return world_; }
    const physics::PhysicsWorld& world() const { return world_; }

    /// One step of `dt` seconds, after the components' physics-step hooks:
    /// 1. transforms that game code moved put their bodies there (dynamic bodies teleport and
    ///    keep their velocity, kinematic ones move there over the step, static ones follow);
    /// 2. vehicles whose wheels changed are remade; the wheels' inputs go to the world;
    /// 3. the world steps;
    /// 4. dynamic bodies write their poses to their transforms;
    /// 5. trigger enter and stay go to the shown components of the trigger's object (and of its
    ///    body's object when that is another object) with the other collider, and to the other
    ///    collider's object with the trigger. An event whose colliders an earlier handler of
    ///    this step switched off, hid or destroyed is skipped.
    void fixedStep(float dt) override;

    /// The collider behind a world collider; null if it is gone.
    Collider* collider(physics::ColliderId id) const;
    Collider* colliderByUserId(uint64_t userId) const;

    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      uint32_t layerMask, bool includeTriggers) const;

  private:
    friend class Rigidbody;
    friend class Collider;
    friend class WheelCollider;
    friend class MeshCollider;
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    uint64_t addCollider(Collider& collider, bool isStatic);
    void removeCollider(Collider& collider);
    void rebuildVehicle(Rigidbody& body);
    physics::MeshId meshFor(const std::shared_ptr<const TriangleMesh>& mesh);
    void pushTransforms();
    void pullTransforms();
    void deliverTriggers();

    physics::PhysicsWorld world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> statics_;
    std::unordered_map<uint64_t, Collider*> colliders_;
    // Holding the mesh keeps its address from being reused by other data.
    std::unordered_map<const TriangleMesh*,
                       std::pair<std::shared_ptr<const TriangleMesh>, physics::MeshId>>
        meshes_;
    uint64_t nextUserId_ = 1;
};

}  // namespace engine

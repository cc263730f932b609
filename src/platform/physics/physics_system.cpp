// The scene's physics step: transforms in, world step, poses out, trigger events to components.
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"

namespace engine {

namespace {

// Rays longer than this are cut to it, metres: far beyond any track, and finite for the world.
constexpr float kLongestRay = 100000.0f;

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& /*scene*/) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::of(const Component& component) {
    return component.gameObject().scene().system<PhysicsSystem>();
}

void PhysicsSystem::addBody(Rigidbody& body) {
    bodies_.push_back(&body);
}

// Cuts the links that colliders and wheels hold to this body. The colliders stay registered with
// an empty handle, which the liveness test in deliverTriggers turns away.
void PhysicsSystem::removeBody(Rigidbody& body) {
    std::erase(bodies_, &body);
    // destroyBody takes the body's colliders with it.
    for (auto& [id, c] : colliders_) {
        if (c->rigidbody_ == &body) {
            c->collider_ = {};
            c->rigidbody_ = nullptr;
        }
    }
    for (WheelCollider* w : body.wheels_) {
        w->rigidbody_ = nullptr;
        w->index_ = -1;
    }
    body.wheels_.clear();
}

// Ids count up from 1 and are not handed out twice, so an event or ray hit carrying the id of a
// removed collider finds nothing rather than a newer collider.
uint64_t PhysicsSystem::addCollider(Collider& collider, bool isStatic) {
    uint64_t id = nextUserId_++;
    colliders_[id] = &collider;
    if (isStatic) statics_.push_back(&collider);
    return id;
}

void PhysicsSystem::removeCollider(Collider& collider) {
    colliders_.erase(collider.userId_);
    std::erase(statics_, &collider);
}

Collider* PhysicsSystem::colliderByUserId(uint64_t userId) const {
    auto it = colliders_.find(userId);
    return it == colliders_.end() ? nullptr : it->second;
}

Collider* PhysicsSystem::collider(physics::ColliderId id) const {
    if (!world_.isValid(id)) return nullptr;
    return colliderByUserId(world_.colliderUserId(id));
}

// A mesh is created in the world on its first request and then found by its address. A failed
// creation is stored too, as a null handle, so asking again returns null without another try.
physics::MeshId PhysicsSystem::meshFor(const std::shared_ptr<const TriangleMesh>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) return it->second.second;
    auto made = world_.createMesh(mesh->positions, mesh->indices);
    physics::MeshId id = made ? *made : physics::MeshId{};
    meshes_[mesh.get()] = {mesh, id};
    return id;
}

// The dirty flag is cleared first and the wheels stay at -1 unless creation succeeds, so after a
// failed build fixedStep passes the body by until something sets the flag again.
void PhysicsSystem::rebuildVehicle(Rigidbody& body) {
    body.vehicleDirty_ = false;
    if (body.vehicle_ && world_.isValid(body.vehicle_)) world_.destroyVehicle(body.vehicle_);
    body.vehicle_ = {};
    for (WheelCollider* w : body.wheels_) w->index_ = -1;
    if (!body.body_ || body.wheels_.empty()) return;
    physics::VehicleDef def;
    def.tuning = body.tuning_;
    for (WheelCollider* w : body.wheels_) def.wheels.push_back(w->setupIn(body.transform()));
    // Bars name their wheels by pointer, while the definition wants positions in its wheel list,
    // which follows the order of wheels_. With wheels A, B, C a bar from C to A becomes {2, 0}; a
    // bar with a wheel not in the list gets -1 and is left out.
    auto indexOf = [&](const WheelCollider* w) {
        auto it = std::find(body.wheels_.begin(), body.wheels_.end(), w);
        return it == body.wheels_.end() ? -1 : static_cast<int>(it - body.wheels_.begin());
    };
    for (const Rigidbody::Bar& bar : body.bars_) {
        int a = indexOf(bar.a), b = indexOf(bar.b);
        if (a >= 0 && b >= 0) def.antiRollBars.push_back({a, b, bar.stiffness});
    }
    body.vehicle_ = world_.createVehicle(body.body_, def);
    if (!body.vehicle_) return;
    for (size_t i = 0; i < body.wheels_.size(); ++i) body.wheels_[i]->index_ = static_cast<int>(i);
}

// A transform counts as moved by game code when it differs at all from the pose last exchanged
// with the world. Without the pose that pullTransforms records, a body moved by the simulation
// would look moved by hand and be teleported on the next step.
void PhysicsSystem::pushTransforms() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_ || rb->frozenWhileHidden_) continue;
        const Transform& t = rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == rb->syncedPosition_ && q == rb->syncedRotation_) continue;
        if (rb->kinematic_) {
            world_.moveKinematic(rb->body_, p, q);
        } else {
            world_.teleport(rb->body_, p, q, false);
        }
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
    }
    for (Collider* c : statics_) {
        if (!c->staticBody_) continue;
        const Transform& t = c->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == c->syncedPosition_ && q == c->syncedRotation_) continue;
        world_.teleport(c->staticBody_, p, q, false);
        c->syncedPosition_ = p;
        c->syncedRotation_ = q;
    }
}

void PhysicsSystem::pullTransforms() {
    for (Rigidbody* rb : bodies_) {
        // For a kinematic body the transform leads and the world follows, so nothing is written
        // back.
        if (!rb->body_ || rb->kinematic_ || rb->frozenWhileHidden_) continue;
        if (world_.isSleeping(rb->body_)) continue;
        physics::Pose pose = world_.pose(rb->body_);
        Transform& t = rb->transform();
        t.setPosition(pose.position);
        t.setRotation(pose.rotation);
        // Read back rather than kept from the pose, so that the comparison next step sees the
        // same rounding through the parents.
        rb->syncedPosition_ = t.position();
        rb->syncedRotation_ = t.rotation();
    }
}

void PhysicsSystem::deliverTriggers() {
    if (world_.triggerEvents().empty()) return;
    // Handlers may add colliders, which must not disturb the list being walked.
    std::vector<physics::TriggerEvent> events = world_.triggerEvents();
    // Asked anew for each event, as a handler run for an earlier one may have disabled or
    // destroyed either collider.
    auto live = [&](Collider* c) {
        return c && c->collider_ && world_.isColliderEnabled(c->collider_) &&
               !c->gameObject().isDestroyed();
    };
    for (const physics::TriggerEvent& e : events) {
        if (e.phase == physics::TriggerPhase::Exit) continue;
        Collider* trigger = colliderByUserId(e.triggerUserId);
        Collider* other = colliderByUserId(e.otherUserId);
        if (!live(trigger) || !live(other)) continue;
        auto send = e.phase == physics::TriggerPhase::Enter ? &Runtime::sendTriggerEnter
                                                            : &Runtime::sendTriggerStay;
        send(trigger->gameObject(), *other);
        Rigidbody* rb = trigger->attachedRigidbody();
        // A trigger on a child object also tells the object that carries the body. When both are
        // the same object, this call would deliver the event twice.
        if (rb && &rb->gameObject() != &trigger->gameObject()) send(rb->gameObject(), *other);
        send(other->gameObject(), *trigger);
    }
}

// Transforms go in before the world steps, so it starts from where game code put things. Trigger
// handlers come last and therefore see the poses of the finished step.
void PhysicsSystem::fixedStep(float dt) {
    pushTransforms();
    for (Rigidbody* rb : bodies_) {
        if (rb->vehicleDirty_) rebuildVehicle(*rb);
        if (!rb->vehicle_) continue;
        for (WheelCollider* w : rb->wheels_) {
            if (w->index_ < 0) continue;
            physics::WheelInput in;
            // A NaN or infinite input becomes 0 before it reaches the world. Negative motor torque
            // passes through, but a brake of -50 is raised to 0.
            in.motorTorque = std::isfinite(w->motorTorque) ? w->motorTorque : 0.0f;
            in.brakeTorque = std::isfinite(w->brakeTorque) ? std::max(0.0f, w->brakeTorque) : 0;
            in.steerAngle = std::isfinite(w->steerAngle) ? w->steerAngle : 0.0f;
            world_.setWheelInput(rb->vehicle_, w->index_, in);
        }
    }
    world_.step(dt);
    pullTransforms();
    deliverTriggers();
}

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, bool includeTriggers) const {
    physics::QueryFilter filter;
    filter.layerMask = layerMask;
    filter.includeTriggers = includeTriggers;
    // An infinite length becomes 100000, since the world refuses rays that are not finite. A
    // length of zero or less passes through and hits nothing.
    float reach = std::isfinite(maxDistance) ? maxDistance : kLongestRay;
    auto found = world_.raycast(origin, direction, std::min(reach, kLongestRay), filter);
    if (!found) return std::nullopt;
    RaycastHit hit;
    hit.point = found->point;
    hit.normal = found->normal;
    hit.distance = found->distance;
    hit.collider = colliderByUserId(found->userId);
    hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    return hit;
}

}  // namespace engine

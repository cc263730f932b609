/*
 * Runs one Bullet world behind calls that take ids, with the records kept in reusable slots. A
 * moving body is a rigid body placed at its centre of mass, and its enabled solid colliders are
 * children of one compound; triggers and the colliders of static bodies are separate collision
 * objects that must be moved by hand. Changing a compound's children also refreshes friction and
 * mass. A step drives the wheels, advances Bullet once, casts the wheels again, moves the separate
 * objects and then gathers trigger events, each stage using the poses left by the one before.
 */
#include "platform/physics/world.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

namespace engine::physics {

namespace {

// Bullet scales velocity by (1 - d)^dt each step; exp(-rate) makes that a decay rate per second
// independent of the step length.
btScalar bulletDamping(float perSecond) {
    // A rate of 0.5 gives d = 0.393; over two seconds the velocity keeps 0.607² = 0.368, which is
    // exp(-1). Zero and negative rates mean no damping.
    return perSecond <= 0 ? btScalar(0) : btScalar(1) - std::exp(-perSecond);
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// index1 is the slot plus one, so zero is the null id. An id is honoured only while its record is
// alive and the generations agree, which is how ids of a destroyed object fail after its slot is
// reused.
template <class Rec, class Id>
Rec* lookUp(std::vector<Rec>& recs, Id id) {
    if (id.index1 == 0 || id.index1 > recs.size()) return nullptr;
    Rec& r = recs[id.index1 - 1];
    return r.alive && r.generation == id.generation ? &r : nullptr;
}

// Takes the most recently freed slot, or grows the vector. Growing can move all the records, so
// references into the vector must be fetched again after this call.
template <class Rec>
uint32_t allocate(std::vector<Rec>& recs, std::vector<uint32_t>& freeList) {
    if (!freeList.empty()) {
        uint32_t slot = freeList.back();
        freeList.pop_back();
        // release has already raised the generation, so it only has to survive the reset.
        uint32_t generation = recs[slot].generation;
        recs[slot] = Rec{};
        recs[slot].generation = generation;
        recs[slot].alive = true;
        return slot;
    }
    recs.emplace_back();
    // New slots start at 1, so a generation of zero matches none of them.
    recs.back().generation = 1;
    recs.back().alive = true;
    return static_cast<uint32_t>(recs.size() - 1);
}

// The reset destroys whatever the record owns, so Bullet must have let go of its objects and
// shapes before this is called. The raised generation makes outstanding ids stale at once.
template <class Rec>
void release(std::vector<Rec>& recs, std::vector<uint32_t>& freeList, uint32_t slot) {
    uint32_t generation = recs[slot].generation + 1;
    recs[slot] = Rec{};
    recs[slot].generation = generation;
    freeList.push_back(slot);
}

// Volume of a solid collider (metres³) and its principal moments per kilogram about its own
// centre, along its own axes.
void unitInertia(const ColliderDef& d, float& volume, Vec3& perKg) {
    switch (d.shape) {
        case ShapeType::Box: {
            // The moments use full edge lengths. Half extents 1, 0.5 and 2 give edges 2, 1 and 4,
            // so the value about X is (1 + 16) / 12 = 1.42 per kilogram.
            Vec3 s = d.halfExtents * 2.0f;
            volume = s.x * s.y * s.z;
            perKg =
                Vec3{s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y} / 12.0f;
            return;
        }
        case ShapeType::Sphere:
            volume = 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
            perKg = Vec3::one() * (0.4f * d.radius * d.radius);
            return;
        case ShapeType::Capsule: {
            // Treated as a cylinder of the full height: close enough for handling.
            float r = d.radius, h = std::max(d.height, 2 * r);
            // Radius 0.3 and height 1.8 give 0.045 along the axis and (0.27 + 3.24) / 12 = 0.2925
            // across it. A height below the diameter has been raised to the diameter, as for the
            // ball that addCollider builds from it.
            volume = kPi * r * r * h;
            float along = 0.5f * r * r;
            float across = (3 * r * r + h * h) / 12.0f;
            perKg = d.axis == Axis::X   ? Vec3{along, across, across}
                    : d.axis == Axis::Y ? Vec3{across, along, across}
                                        : Vec3{across, across, along};
            return;
        }
        case ShapeType::Mesh:
            // A triangle mesh has no volume to weigh. addCollider allows meshes on static bodies
            // only, so none takes part in a mass sum.
            volume = 0;
            perKg = {};
            return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Static colliders only move when their pose is set, and then their box is refreshed.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // The Bullet world keeps plain pointers to these objects, so they are taken out while both
    // sides still exist.
    for (auto& c : colliders) {
        if (c.object && c.inWorld) world.removeCollisionObject(c.object.get());
    }
    for (auto& b : bodies) {
        if (b.rigid && b.rigid->getBroadphaseHandle()) world.removeRigidBody(b.rigid.get());
    }
}

BodyRec* PhysicsWorld::Impl::body(BodyId id) {
    return lookUp(bodies, id);
}
const BodyRec* PhysicsWorld::Impl::body(BodyId id) const {
    // The cast only lets one lookup serve both overloads; the record is handed back as const.
    return lookUp(const_cast<std::vector<BodyRec>&>(bodies), id);
}
ColliderRec* PhysicsWorld::Impl::collider(ColliderId id) {
    return lookUp(colliders, id);
}
const ColliderRec* PhysicsWorld::Impl::collider(ColliderId id) const {
    return lookUp(const_cast<std::vector<ColliderRec>&>(colliders), id);
}
VehicleRec* PhysicsWorld::Impl::vehicle(VehicleId id) {
    return lookUp(vehicles, id);
}
const VehicleRec* PhysicsWorld::Impl::vehicle(VehicleId id) const {
    return lookUp(const_cast<std::vector<VehicleRec>&>(vehicles), id);
}

// Undoes the centre-of-mass offset in Bullet's transform. With the centre of mass at (0, -0.3, 0)
// and no rotation, a Bullet origin at height 1 means the body itself is at 1.3.
Pose PhysicsWorld::Impl::bodyPose(const BodyRec& b) const {
    if (b.isStatic) return b.staticPose;
    const btTransform& t = b.rigid->getWorldTransform();
    Quat r = fromBt(t.getRotation());
    return {fromBt(t.getOrigin()) - r * b.centerOfMass, r};
}

btTransform PhysicsWorld::Impl::colliderWorldTransform(const BodyRec& b,
                                                       const ColliderRec& c) const {
    // Collider poses are relative to the body's own origin and not to its centre of mass, so this
    // starts from bodyPose.
    Pose p = bodyPose(b);
    return toBt(p.position, p.rotation) * toBt(c.def.position, c.def.rotation);
}

// Brings Bullet's mass, inertia and kinematic flag in line with the record. It must run after any
// change to mass, children, centre of mass or the kinematic state. It reads the children list, so
// rebuildCompound fills that first.
void PhysicsWorld::Impl::updateMassProperties(BodyRec& b) {
    if (!b.rigid) return;
    btRigidBody& r = *b.rigid;
    if (b.kinematic) {
        r.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks a body of zero mass as static, and that flag has to go again for it to
        // count as kinematic.
        r.setCollisionFlags((r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                            ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        Vec3 inertia = b.inertiaOverride;
        // A zero override means the inertia is worked out from the colliders. It then also serves
        // as the zero start for the sum below.
        if (inertia == Vec3{}) {
            float totalVolume = 0;
            for (uint32_t slot : b.children) {
                float v;
                Vec3 k;
                unitInertia(colliders[slot].def, v, k);
                // The whole volume has to be known before any child can be given its share of the
                // mass, hence two passes.
                totalVolume += v;
            }
            if (totalVolume <= 0) {
                inertia = Vec3::one() * (0.1f * b.mass);  // a ball of 0.5 m radius
            } else {
                for (uint32_t slot : b.children) {
                    const ColliderDef& d = colliders[slot].def;
                    float v;
                    Vec3 k;
                    unitInertia(d, v, k);
                    // Uniform density: 100 kg over volumes of 1 and 3 m³ becomes 25 and 75 kg.
                    float m = b.mass * v / totalVolume;
                    // Diagonal of R·diag(k)·Rᵀ, then the parallel-axis shift to the body's
                    // centre of mass. Off-diagonal terms are dropped: Bullet keeps the body's
                    // axes as principal axes.
                    Vec3 ax = d.rotation * Vec3::right(), ay = d.rotation * Vec3::up(),
                         az = d.rotation * Vec3::forward();
                    Vec3 diag{ax.x * ax.x * k.x + ay.x * ay.x * k.y + az.x * az.x * k.z,
                              ax.y * ax.y * k.x + ay.y * ay.y * k.y + az.y * az.y * k.z,
                              ax.z * ax.z * k.x + ay.z * ay.z * k.y + az.z * az.z * k.z};
                    // A child away from the centre of mass adds its mass times the squared
                    // distance from each axis. With 25 kg at 2 m along X, that is 100 kg·m² about
                    // Y and Z and nothing about X.
                    Vec3 o = d.position - b.centerOfMass;
                    inertia += (diag + Vec3{o.y * o.y + o.z * o.z, o.x * o.x + o.z * o.z,
                                            o.x * o.x + o.y * o.y}) *
                               m;
                }
            }
        }
        r.setMassProps(b.mass, toBt(inertia));
        // The other direction of the switch: a body that was kinematic must lose the flag, or
        // Bullet would go on ignoring forces on it.
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // setMassProps stores the inertia in the body's own axes; the world-space tensor used for
    // impulses has to be recomputed from it.
    r.updateInertiaTensor();
}

// Bullet takes the collision group and mask when a body is added, so switching between kinematic
// and dynamic means removing the body and coming through here again.
void PhysicsWorld::Impl::addRigidToWorld(BodyRec& b) {
    btRigidBody& r = *b.rigid;
    if (b.kinematic) {
        world.addRigidBody(&r, kGroupKinematic, kMaskKinematic);
        // A kinematic body must stay active, or its moves would no longer be followed.
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        world.addRigidBody(&r, kGroupDynamic, kMaskDynamic);
        r.forceActivationState(b.allowSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        // Restarts the rest timer, so a body that was nearly asleep before it was removed does not
        // doze off right after returning.
        r.setDeactivationTime(0);
    }
}

// Makes the compound match the body's collider list again. It is called for any change to solid
// colliders or the centre of mass, and only for bodies that have a rigid body.
void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
    btCompoundShape& cs = *b.compound;
    // Backward, because removal shortens the list and forward indices would skip children.
    for (int i = cs.getNumChildShapes() - 1; i >= 0; --i) cs.removeChildShapeByIndex(i);
    b.children.clear();
    // The compound's origin is the centre of mass, so each child is shifted by its negative. With
    // the centre at height 0.5, a collider at the body's origin sits at -0.5 in the compound.
    btTransform toCom(btQuaternion::getIdentity(), toBt(-b.centerOfMass));
    for (uint32_t slot : b.colliders) {
        ColliderRec& c = colliders[slot];
        // Triggers have their own collision object and must not add contacts or mass to the body.
        if (!c.alive || !c.def.enabled || c.def.isTrigger) continue;
        cs.addChildShape(toCom * toBt(c.def.position, c.def.rotation), c.shape);
        b.children.push_back(slot);
    }
    cs.recalculateLocalAabb();
    btRigidBody& r = *b.rigid;
    if (!b.children.empty()) {
        // Bullet has one friction and restitution per body, so the first enabled solid collider
        // decides for all of them. With no children left, the previous values stay.
        const PhysicsMaterial& m = colliders[b.children.front()].def.material;
        r.setFriction(m.friction);
        r.setRestitution(m.restitution);
        // A positive threshold is the sign, set in createBody, that the body wants continuous
        // collision. The sizes are then fitted to the shape: a smallest half extent of 0.5 m gives
        // a threshold of 0.25 m of travel per step and a sweeping sphere of 0.4 m.
        if (r.getCcdMotionThreshold() > 0 || r.getCcdSweptSphereRadius() > 0) {
            btVector3 lo, hi;
            cs.getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * btScalar(0.5);
            btScalar smallest = std::max(btScalar(0.01), half[half.minAxis()]);
            r.setCcdMotionThreshold(smallest * btScalar(0.5));
            r.setCcdSweptSphereRadius(smallest * btScalar(0.8));
        }
    }
    if (r.getBroadphaseHandle()) {
        // Cached contact algorithms point at the old children.
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(r.getBroadphaseHandle(),
                                                                  &dispatcher);
        world.updateSingleAabb(&r);
    }
    // Comes last, as the mass split depends on the children just collected.
    updateMassProperties(b);
}

void PhysicsWorld::Impl::addColliderObject(ColliderRec& c) {
    // inWorld guards against adding twice, so callers may call this without checking. Colliders
    // that live in a compound have no object of their own and are left alone.
    if (c.inWorld || !c.object) return;
    BodyRec& b = bodies[c.body];
    // The object may have been out of the world while its body moved, so its pose is refreshed
    // before it enters the broadphase.
    c.object->setWorldTransform(colliderWorldTransform(b, c));
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    if (c.def.isTrigger) {
        world.addCollisionObject(c.object.get(), kGroupTrigger, kMaskTrigger);
    } else {
        world.addCollisionObject(c.object.get(), kGroupStatic, kMaskStatic);
    }
    c.inWorld = true;
}

void PhysicsWorld::Impl::removeColliderObject(ColliderRec& c) {
    if (!c.inWorld) return;
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void PhysicsWorld::Impl::syncColliderObjects(BodyRec& b) {
    // Carries the separate objects along with their body. A disabled one is skipped, since
    // addColliderObject places it when it returns.
    for (uint32_t slot : b.colliders) {
        ColliderRec& c = colliders[slot];
        if (!c.inWorld) continue;
        c.object->setWorldTransform(colliderWorldTransform(b, c));
        // Bullet has been told not to refresh all bounding boxes itself, so without this the
        // object would still be found at its old place.
        world.updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::forgetPairsOf(ColliderId id) {
    // Drops the collider in either role, as the trigger or as the thing inside it. No event is
    // added here.
    std::erase_if(pairs, [&](const TriggerPair& p) { return p.trigger == id || p.other == id; });
}

// ---------------------------------------------------------------------------------------------
// World

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->world.setGravity(toBt(gravity));
}
Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::step(float dt) {
    if (!ENGINE_CHECK(dt > 0 && std::isfinite(dt), "physics step needs a positive length")) return;
    Impl& w = *impl_;
    // Wheels push with what their rays found at the end of the previous step (or after a
    // teleport), then look again once the bodies have moved, so that what they report matches
    // the pose and the velocities read after the step include the tyres' work.
    for (auto& v : w.vehicles) {
        // Has to precede the simulation step, so that the wheel impulses are part of the
        // velocities Bullet integrates.
        if (v.alive) w.driveWheels(v, dt);
    }
    // Exactly one internal step of dt: no interpolation, no catch-up substeps.
    w.world.stepSimulation(dt, 0, dt);
    for (auto& v : w.vehicles) {
        if (!v.alive) continue;
        w.castWheels(v);
        w.updateWheelPoses(v);
    }
    for (auto& b : w.bodies) {
        // Only triggers on moving bodies need this; colliders of static bodies were placed when
        // their pose was set. It comes before the trigger events so that these are judged at the
        // new poses.
        if (b.alive && !b.isStatic) w.syncColliderObjects(b);
    }
    w.gatherTriggerEvents();
    ++w.steps;
}

uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

// Bodies ---------------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDef& def) {
    Impl& w = *impl_;
    // Nothing else here grows the body vector, so the reference taken next stays good to the end.
    uint32_t slot = allocate(w.bodies, w.freeBodies);
    BodyRec& b = w.bodies[slot];
    Quat rotation = def.rotation.normalized();
    b.isStatic = def.type == BodyType::Static;
    // A static body is no more than a pose. It has no rigid body or compound, which is why other
    // methods test for one before touching Bullet; its colliders enter the world as objects of
    // their own.
    if (b.isStatic) {
        b.staticPose = {def.position, rotation};
        return w.bodyId(slot);
    }
    // A bad mass is reported and replaced by 1 kg, so the caller still gets a usable body.
    b.mass = ENGINE_CHECK(def.mass > 0, "a moving body needs a positive mass") ? def.mass : 1.0f;
    b.centerOfMass = def.centerOfMass;
    b.inertiaOverride = def.inertia;
    b.linearDamping = def.linearDamping;
    b.angularDamping = def.angularDamping;
    b.allowSleep = def.allowSleep;
    b.kinematic = def.type == BodyType::Kinematic;
    // Starts empty; addCollider fills it later through rebuildCompound.
    b.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(),
                                                  btVector3(0, 0, 0));
    b.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& r = *b.rigid;
    btTransform t = toBt(def.position, rotation) *
                    btTransform(btQuaternion::getIdentity(), toBt(def.centerOfMass));
    r.setWorldTransform(t);
    // Both transforms agree, so the body does not appear to have travelled from the origin to its
    // starting place.
    r.setInterpolationWorldTransform(t);
    r.setDamping(bulletDamping(b.linearDamping), bulletDamping(b.angularDamping));
    // The first index names the body's slot. The second is a collider slot on separate objects,
    // and -1 here says that the hit belongs to a compound.
    r.setUserIndex(static_cast<int>(slot));
    r.setUserIndex2(-1);
    // Only switches the feature on. rebuildCompound replaces both numbers with sizes fitted to the
    // shape once there are colliders.
    if (def.continuousCollision) {
        r.setCcdMotionThreshold(btScalar(0.1));
        r.setCcdSweptSphereRadius(btScalar(0.1));
    }
    w.updateMassProperties(b);
    // A kinematic body gets its velocity from its pose changes, so a starting velocity would have
    // no meaning.
    if (!b.kinematic) {
        r.setLinearVelocity(toBt(def.linearVelocity));
        r.setAngularVelocity(toBt(def.angularVelocityRadians));
    }
    // After the mass and flags are set, because Bullet treats an added body according to them.
    w.addRigidToWorld(b);
    return w.bodyId(slot);
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, "destroyBody: no such body")) return;
    // Goes first because destroyVehicle writes to this body's record, which by the end may belong
    // to the free list.
    if (b->vehicle >= 0) {
        VehicleRec& v = w.vehicles[b->vehicle];
        destroyVehicle({static_cast<uint32_t>(b->vehicle) + 1, v.generation});
    }
    std::vector<uint32_t> slots = b->colliders;
    for (uint32_t slot : slots) {
        ColliderRec& c = w.colliders[slot];
        // Pairs are matched by full id, so they have to go before release raises the collider's
        // generation.
        w.forgetPairsOf(w.colliderId(slot));
        w.removeColliderObject(c);
    }
    if (b->rigid && b->rigid->getBroadphaseHandle()) w.world.removeRigidBody(b->rigid.get());
    // The compound holds pointers to the collider shapes: let it go first.
    b->rigid.reset();
    b->compound.reset();
    // Releasing frees the collider shapes, which is possible now that neither the compound nor the
    // world refers to them.
    for (uint32_t slot : slots) release(w.colliders, w.freeColliders, slot);
    release(w.bodies, w.freeBodies, id.index1 - 1);
}

bool PhysicsWorld::isValid(BodyId id) const {
    return impl_->body(id) != nullptr;
}

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    if (!b || b->isStatic) return BodyType::Static;
    return b->kinematic ? BodyType::Kinematic : BodyType::Dynamic;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b && !b->isStatic, "setKinematic: needs a moving body")) return;
    // Returning early keeps a repeated call from clearing the velocity.
    if (b->kinematic == kinematic) return;
    btRigidBody& r = *b->rigid;
    // Removed while the flags still describe the old kind of body, and added again below under the
    // new collision group.
    w.world.removeRigidBody(&r);
    b->kinematic = kinematic;
    w.updateMassProperties(*b);
    // A dynamic body stops dead when it becomes kinematic, and one that becomes dynamic starts
    // from rest whatever its last moves were.
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered before the switch would otherwise act on the next dynamic step.
    r.clearForces();
    r.setInterpolationWorldTransform(r.getWorldTransform());
    r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    w.addRigidToWorld(*b);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->kinematic;
}

Pose PhysicsWorld::pose(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? impl_->bodyPose(*b) : Pose{};
}

// Places the body without the move counting as motion. With clearVelocity false a dynamic body
// keeps its velocity. The rotation is normalised here, while a position that is not finite is
// refused.
void PhysicsWorld::teleport(BodyId id, Vec3 position, Quat rotation, bool clearVelocity) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, "teleport: no such body")) return;
    if (!ENGINE_CHECK(finite(position), "teleport: position is not finite")) return;
    rotation = rotation.normalized();
    if (b->isStatic) {
        b->staticPose = {position, rotation};
    } else {
        btRigidBody& r = *b->rigid;
        btTransform t = toBt(position, rotation) *
                        btTransform(btQuaternion::getIdentity(), toBt(b->centerOfMass));
        r.setWorldTransform(t);
        // The step reads a kinematic body's velocity from the gap between these two transforms, so
        // setting both makes the jump count as no movement.
        r.setInterpolationWorldTransform(t);
        // The velocity of a kinematic body comes from its last move and must not survive a jump,
        // whatever the caller asked for.
        if (clearVelocity || b->kinematic) {
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
            r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        r.activate(true);
        // Overlap tests and rays made before the next step, the wheel rays below included, need
        // the new bounds.
        w.world.updateSingleAabb(&r);
        if (b->vehicle >= 0) {
            VehicleRec& v = w.vehicles[b->vehicle];
            // The next step drives the wheels before casting them, and would otherwise push with
            // the ground found at the old place.
            w.castWheels(v);
            w.updateWheelPoses(v);
        }
    }
    w.syncColliderObjects(*b);
}

void PhysicsWorld::moveKinematic(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, "moveKinematic: no such body")) return;
    // Static and dynamic bodies are placed instead, with their velocity kept, since only a
    // kinematic body can be swept to a target.
    if (!b->kinematic) {
        teleport(id, position, rotation, false);
        return;
    }
    // Only the target pose: the step derives the velocity from the old pose to this one.
    btTransform t =
        toBt(position, rotation) * btTransform(btQuaternion::getIdentity(), toBt(b->centerOfMass));
    b->rigid->setWorldTransform(t);
    w.world.updateSingleAabb(b->rigid.get());
    w.syncColliderObjects(*b);
}

Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->rigid ? fromBt(b->rigid->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!ENGINE_CHECK(b, "setLinearVelocity: no such body")) return;
    // Writes to static and kinematic bodies and values that are not finite are dropped without a
    // report; only a dead id is.
    if (!b->rigid || b->kinematic || !finite(v)) return;
    b->rigid->setLinearVelocity(toBt(v));
    // Setting a velocity does not wake a sleeping body by itself.
    b->rigid->activate(true);
}

Vec3 PhysicsWorld::angularVelocityRadians(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->rigid ? fromBt(b->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::setAngularVelocityRadians(BodyId id, Vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!ENGINE_CHECK(b, "setAngularVelocityRadians: no such body")) return;
    if (!b->rigid || b->kinematic || !finite(v)) return;
    b->rigid->setAngularVelocity(toBt(v));
    b->rigid->activate(true);
}

Vec3 PhysicsWorld::pointVelocity(BodyId id, Vec3 worldPoint) const {
    const BodyRec* b = impl_->body(id);
    if (!b || !b->rigid) return {};
    const btRigidBody& r = *b->rigid;
    // Velocity of the centre of mass plus the rotation's share at that point. Bullet wants the
    // offset from the centre of mass in world axes.
    return fromBt(r.getVelocityInLocalPoint(toBt(worldPoint) - r.getCenterOfMassPosition()));
}

namespace {
// Shared gate for forces and impulses. An invalid id is reported, static and kinematic bodies are
// passed over in silence, and a dynamic body is woken, since Bullet would not move it asleep.
btRigidBody* pushable(PhysicsWorld::Impl& w, BodyId id, const char* what) {
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, what)) return nullptr;
    if (!b->rigid || b->kinematic) return nullptr;
    b->rigid->activate(true);
    return b->rigid.get();
}
}  // namespace

void PhysicsWorld::addForce(BodyId id, Vec3 force) {
    if (auto* r = pushable(*impl_, id, "addForce: no such body")) r->applyCentralForce(toBt(force));
}

void PhysicsWorld::addForceAtPoint(BodyId id, Vec3 force, Vec3 worldPoint) {
    if (auto* r = pushable(*impl_, id, "addForceAtPoint: no such body")) {
        // The lever arm runs from the centre of mass, not from the body's origin, and stays in
        // world axes.
        r->applyForce(toBt(force), toBt(worldPoint) - r->getCenterOfMassPosition());
    }
}

void PhysicsWorld::addTorque(BodyId id, Vec3 torque) {
    if (auto* r = pushable(*impl_, id, "addTorque: no such body")) r->applyTorque(toBt(torque));
}

void PhysicsWorld::addImpulse(BodyId id, Vec3 impulse) {
    if (auto* r = pushable(*impl_, id, "addImpulse: no such body")) {
        r->applyCentralImpulse(toBt(impulse));
    }
}

void PhysicsWorld::addImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 worldPoint) {
    if (auto* r = pushable(*impl_, id, "addImpulseAtPoint: no such body")) {
        r->applyImpulse(toBt(impulse), toBt(worldPoint) - r->getCenterOfMassPosition());
    }
}

void PhysicsWorld::addTorqueImpulse(BodyId id, Vec3 angularImpulse) {
    if (auto* r = pushable(*impl_, id, "addTorqueImpulse: no such body")) {
        r->applyTorqueImpulse(toBt(angularImpulse));
    }
}

bool PhysicsWorld::addExplosionImpulse(BodyId id, const Explosion& e) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, "addExplosionImpulse: no such body")) return false;
    if (!b->rigid || b->kinematic) return false;
    // The push is worked out for the body's nearest point and applied there, so an off-centre
    // blast also spins the body.
    Vec3 closest = closestPointOnBody(w, *b, e.centre);
    Vec3 impulse = explosionImpulse(e, closest);
    // Out here the body is not woken, and the caller learns that the blast did not reach it.
    if (impulse == Vec3{}) return false;
    addImpulseAtPoint(id, impulse, closest);
    return true;
}

float PhysicsWorld::mass(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && !b->isStatic ? b->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float kilograms) {
    BodyRec* b = impl_->body(id);
    if (!ENGINE_CHECK(b && kilograms > 0, "setMass: needs a body and a positive mass")) return;
    if (b->isStatic) return;
    // A kinematic body stores the value too, and gets it when it turns dynamic again.
    b->mass = kilograms;
    impl_->updateMassProperties(*b);
}

void PhysicsWorld::setCenterOfMass(BodyId id, Vec3 localPoint) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!ENGINE_CHECK(b, "setCenterOfMass: no such body")) return;
    if (b->isStatic) return;
    // Taken with the old centre of mass, so that the body and its colliders keep their place in
    // the world while only Bullet's origin moves.
    Pose p = w.bodyPose(*b);
    b->centerOfMass = localPoint;
    btTransform t =
        toBt(p.position, p.rotation) * btTransform(btQuaternion::getIdentity(), toBt(localPoint));
    b->rigid->setWorldTransform(t);
    b->rigid->setInterpolationWorldTransform(t);
    // The children are positioned from the centre of mass and the inertia is taken about it, so
    // both have to be redone.
    w.rebuildCompound(*b);
}

Vec3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    if (!b) return {};
    // A static body keeps no centre of mass, so its position is given instead.
    if (b->isStatic) return b->staticPose.position;
    return fromBt(b->rigid->getCenterOfMassPosition());
}

void PhysicsWorld::setDamping(BodyId id, float linearPerSecond, float angularPerSecond) {
    BodyRec* b = impl_->body(id);
    if (!ENGINE_CHECK(b, "setDamping: no such body")) return;
    if (!b->rigid) return;
    b->linearDamping = linearPerSecond;
    b->angularDamping = angularPerSecond;
    b->rigid->setDamping(bulletDamping(linearPerSecond), bulletDamping(angularPerSecond));
}

void PhysicsWorld::setSleepAllowed(BodyId id, bool allowed) {
    BodyRec* b = impl_->body(id);
    if (!ENGINE_CHECK(b, "setSleepAllowed: no such body")) return;
    if (!b->rigid) return;
    b->allowSleep = allowed;
    // The choice is stored for a kinematic body but not applied, because that one has to stay
    // active; addRigidToWorld applies it when the body becomes dynamic.
    if (!b->kinematic) b->rigid->forceActivationState(allowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
}

bool PhysicsWorld::isSleeping(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->rigid && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeUp(BodyId id) {
    BodyRec* b = impl_->body(id);
    if (b && b->rigid) b->rigid->activate(true);
}

// Colliders ------------------------------------------------------------------------------------

ColliderDef ColliderDef::box(Vec3 halfExtents, Vec3 position, Quat rotation) {
    ColliderDef d;
    d.shape = ShapeType::Box;
    d.halfExtents = halfExtents;
    d.position = position;
    d.rotation = rotation;
    return d;
}

ColliderDef ColliderDef::sphere(float radius, Vec3 position) {
    ColliderDef d;
    d.shape = ShapeType::Sphere;
    d.radius = radius;
    d.position = position;
    return d;
}

ColliderDef ColliderDef::capsule(float radius, float height, Axis axis, Vec3 position,
                                 Quat rotation) {
    ColliderDef d;
    d.shape = ShapeType::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    d.position = position;
    d.rotation = rotation;
    return d;
}

ColliderDef ColliderDef::triangleMesh(MeshId mesh, Vec3 scale) {
    ColliderDef d;
    d.shape = ShapeType::Mesh;
    d.mesh = mesh;
    d.meshScale = scale;
    return d;
}

Result<MeshId> PhysicsWorld::createMesh(std::span<const Vec3> positions,
                                        std::span<const uint32_t> indices) {
    Impl& w = *impl_;
    auto refuse = [](std::string why) {
        log::warn("physics: mesh refused: " + why);
        return Error{"mesh refused: " + why};
    };
    // All the input is checked before anything is stored, so a refused mesh leaves no trace in the
    // world.
    if (indices.empty() || indices.size() % 3 != 0) {
        return refuse("index count " + std::to_string(indices.size()) +
                      " is not a positive "
                      "multiple of 3");
    }
    for (uint32_t i : indices) {
        if (i >= positions.size()) {
            return refuse("index " + std::to_string(i) + " past " +
                          std::to_string(positions.size()) + " positions");
        }
    }
    for (const Vec3& p : positions) {
        if (!finite(p)) return refuse("a position is not finite");
    }
    // The hash covers the counts, positions and indices in order. It only narrows the search
    // below, so two meshes that happen to share a hash are still told apart.
    uint64_t h = hashMix(positions.size(), indices.size());
    for (const Vec3& p : positions) h = hashFloat(hashFloat(hashFloat(h, p.x), p.y), p.z);
    for (uint32_t i : indices) h = hashMix(h, i);
    for (size_t slot = 0; slot < w.meshes.size(); ++slot) {
        const MeshRec& m = w.meshes[slot];
        // Cheap tests first. Positions are stored as three numbers per vertex, hence the factor.
        if (m.contentHash != h || m.indices.size() != indices.size() ||
            m.positions.size() != positions.size() * 3) {
            continue;
        }
        bool same = std::equal(indices.begin(), indices.end(), m.indices.begin(),
                               [](uint32_t a, int b) { return a == static_cast<uint32_t>(b); });
        for (size_t i = 0; same && i < positions.size(); ++i) {
            same = m.positions[i * 3] == positions[i].x &&
                   m.positions[i * 3 + 1] == positions[i].y &&
                   m.positions[i * 3 + 2] == positions[i].z;
        }
        // Equal content gives back the existing mesh, so loading the same level twice builds the
        // search tree once.
        if (same) return MeshId{static_cast<uint32_t>(slot) + 1, 1};
    }
    MeshRec& m = w.meshes.emplace_back();
    m.contentHash = h;
    m.positions.reserve(positions.size() * 3);
    for (const Vec3& p : positions) m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
    m.indices.assign(indices.begin(), indices.end());
    // Bullet keeps pointers into both buffers instead of copying them, so neither may be resized
    // from here on.
    m.array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), m.indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(positions.size()), m.positions.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true);
    return MeshId{static_cast<uint32_t>(w.meshes.size()), 1};
}

// The definition is checked and its shape built before a slot is taken, so a refusal leaves the
// body as it was.
ColliderId PhysicsWorld::addCollider(BodyId bodyId, const ColliderDef& def) {
    Impl& w = *impl_;
    BodyRec* bp = w.body(bodyId);
    if (!ENGINE_CHECK(bp, "addCollider: no such body")) return {};
    auto refuse = [](const char* why) {
        log::warn(std::string("physics: collider refused: ") + why);
        return ColliderId{};
    };
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!finite(def.position)) return refuse("position is not finite");
    if (def.layer > 31) return refuse("layer is not 0 to 31");
    std::unique_ptr<btCollisionShape> own;
    btCollisionShape* shape = nullptr;
    switch (def.shape) {
        case ShapeType::Box: {
            Vec3 h = def.halfExtents;
            if (!positive(h.x) || !positive(h.y) || !positive(h.z)) {
                return refuse("box half extents must be positive");
            }
            auto box = std::make_unique<btBoxShape>(toBt(h));
            // Bullet rounds box edges by the margin, taken from inside the box; keep it well
            // inside thin boxes.
            box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({h.x, h.y, h.z})));
            own = std::move(box);
            break;
        }
        case ShapeType::Sphere:
            if (!positive(def.radius)) return refuse("sphere radius must be positive");
            own = std::make_unique<btSphereShape>(def.radius);
            break;
        case ShapeType::Capsule: {
            if (!positive(def.radius) || !std::isfinite(def.height)) {
                return refuse("capsule radius must be positive");
            }
            // height is the full length including both caps, while Bullet wants only the straight
            // part: 1.8 m with radius 0.3 leaves 1.2. A height below the diameter leaves zero,
            // which is a ball.
            btScalar cylinder = std::max(0.0f, def.height - 2 * def.radius);
            if (def.axis == Axis::X) {
                own = std::make_unique<btCapsuleShapeX>(def.radius, cylinder);
            } else if (def.axis == Axis::Y) {
                own = std::make_unique<btCapsuleShape>(def.radius, cylinder);
            } else {
                own = std::make_unique<btCapsuleShapeZ>(def.radius, cylinder);
            }
            break;
        }
        case ShapeType::Mesh: {
            if (def.mesh.index1 == 0 || def.mesh.index1 > w.meshes.size()) {
                return refuse("unknown mesh");
            }
            // Bullet's triangle tree shape is made for geometry that does not move, and it has no
            // volume to derive inertia from.
            if (!bp->isStatic) return refuse("mesh colliders go on static bodies only");
            if (def.isTrigger) return refuse("a mesh cannot be a trigger");
            Vec3 s = def.meshScale;
            if (!positive(s.x) || !positive(s.y) || !positive(s.z)) {
                return refuse("mesh scale must be positive");
            }
            btBvhTriangleMeshShape* shared = w.meshes[def.mesh.index1 - 1].shape.get();
            // At unit scale the mesh's own shape is used directly and stays owned by the mesh. Any
            // other scale needs a small wrapper that the collider owns, with the search tree still
            // shared.
            if (s == Vec3::one()) {
                shape = shared;
            } else {
                own = std::make_unique<btScaledBvhTriangleMeshShape>(shared, toBt(s));
            }
            break;
        }
    }
    uint32_t slot = allocate(w.colliders, w.freeColliders);
    BodyRec& b = *w.body(bodyId);  // the collider vector may have moved, the body one did not
    ColliderRec& c = w.colliders[slot];
    c.body = bodyId.index1 - 1;
    c.def = def;
    c.def.rotation = def.rotation.normalized();
    c.ownShape = std::move(own);
    c.shape = shape ? shape : c.ownShape.get();
    b.colliders.push_back(slot);
    // A static body has no compound to join, and a trigger must not produce contacts for its body,
    // so both get an object. Other colliders become children of the compound.
    if (def.isTrigger || b.isStatic) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape);
        c.object->setUserIndex(static_cast<int>(c.body));
        // Leads from a hit object back to its collider; a rigid body has -1 here.
        c.object->setUserIndex2(static_cast<int>(slot));
        if (def.isTrigger) {
            // Overlaps are still found, but Bullet does not push anything apart.
            c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        } else {
            c.object->setFriction(def.material.friction);
            c.object->setRestitution(def.material.restitution);
        }
        // A collider created disabled keeps its object outside the world until setColliderEnabled
        // adds it.
        if (def.enabled) w.addColliderObject(c);
    } else {
        w.rebuildCompound(b);
    }
    return w.colliderId(slot);
}

void PhysicsWorld::removeCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!ENGINE_CHECK(c, "removeCollider: no such collider")) return;
    BodyRec& b = w.bodies[c->body];
    // Pairs and the world entry go while the id and the object still exist.
    w.forgetPairsOf(id);
    w.removeColliderObject(*c);
    uint32_t slot = id.index1 - 1;
    std::erase(b.colliders, slot);
    c->alive = false;
    // The compound has to drop its pointer to the shape before release destroys it. Static bodies
    // have no compound.
    if (b.compound) w.rebuildCompound(b);
    release(w.colliders, w.freeColliders, slot);
}

bool PhysicsWorld::isValid(ColliderId id) const {
    return impl_->collider(id) != nullptr;
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!ENGINE_CHECK(c, "setColliderEnabled: no such collider")) return;
    if (c->def.enabled == enabled) return;
    c->def.enabled = enabled;
    // A pair left behind would still name a collider that is no longer in the world.
    if (!enabled) w.forgetPairsOf(id);
    if (c->object) {
        if (enabled) {
            w.addColliderObject(*c);
        } else {
            w.removeColliderObject(*c);
        }
    } else {
        // A collider without its own object is a compound child, and rebuilding takes it in or
        // out. This also shifts mass and inertia, since disabled children carry none.
        w.rebuildCompound(w.bodies[c->body]);
    }
}

bool PhysicsWorld::isColliderEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->def.enabled;
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? impl_->bodyId(c->body) : BodyId{};
}

uint64_t PhysicsWorld::colliderUserId(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? c->def.userId : 0;
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->def.isTrigger;
}

void PhysicsWorld::setColliderMaterial(ColliderId id, PhysicsMaterial material) {
    Impl& w = *impl_;
    ColliderRec* c = w.collider(id);
    if (!ENGINE_CHECK(c, "setColliderMaterial: no such collider")) return;
    c->def.material = material;
    if (c->object) {
        c->object->setFriction(material.friction);
        c->object->setRestitution(material.restitution);
    } else if (!c->def.isTrigger) {
        // The body takes its friction from the first child, so the rebuild decides whether this
        // material is the one that counts.
        w.rebuildCompound(w.bodies[c->body]);
    }
}

const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const {
    return impl_->events;
}

// Checks ---------------------------------------------------------------------------------------

uint64_t PhysicsWorld::stateHash() const {
    const Impl& w = *impl_;
    uint64_t h = hashMix(0, w.steps);
    auto vec = [&h](Vec3 v) { h = hashFloat(hashFloat(hashFloat(h, v.x), v.y), v.z); };
    for (size_t slot = 0; slot < w.bodies.size(); ++slot) {
        const BodyRec& b = w.bodies[slot];
        if (!b.alive) continue;
        // Slot and generation are mixed in, so equal poses held by different bodies give different
        // results.
        h = hashMix(h, slot);
        h = hashMix(h, b.generation);
        h = hashMix(h, b.kinematic ? 1 : 0);
        Pose p = w.bodyPose(b);
        vec(p.position);
        h = hashFloat(hashFloat(hashFloat(hashFloat(h, p.rotation.x), p.rotation.y), p.rotation.z),
                      p.rotation.w);
        // Static bodies have no velocity to add.
        if (b.rigid) {
            vec(fromBt(b.rigid->getLinearVelocity()));
            vec(fromBt(b.rigid->getAngularVelocity()));
        }
    }
    for (const VehicleRec& v : w.vehicles) {
        if (!v.alive) continue;
        for (const WheelRuntime& wheel : v.wheels) {
            h = hashMix(h, wheel.state.grounded ? 1 : 0);
            // Suspension length, spin and angle are carried from one step to the next, so a
            // difference here would show in the motion later.
            h = hashFloat(h, wheel.suspensionLength);
            h = hashFloat(h, wheel.spin);
            h = hashFloat(h, wheel.angle);
            vec(wheel.state.contactPoint);
        }
    }
    // Mixed in stored order, so the same pairs in another order give another number.
    for (const TriggerPair& p : w.pairs) {
        h = hashMix(h, p.trigger.index1);
        h = hashMix(h, p.other.index1);
    }
    return h;
}

}  // namespace engine::physics

// Rigidbody, the colliders, WheelCollider and the Physics queries over the active scene.
#include "platform/physics/components.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_system.h"

namespace engine {

namespace {

// Connects scene components to the physics world. A Rigidbody keeps its wanted settings in its own
// fields and passes changes on once its world body exists; that body is made on first need, by
// itself or by a collider or wheel that finds it above them. Colliders attach to that body, or to
// a static one of their own, and are switched on and off as the component is shown and hidden.
// Wheels join the body's list and mark its vehicle as out of date, and the next request for the
// vehicle id starts the rebuild. The static queries at the end go through the active scene's
// physics system.
Vec3 absolute(Vec3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

}  // namespace

// ---- Rigidbody ---------------------------------------------------------------------------------

float Rigidbody::mass() const {
    return def_.mass;
}

void Rigidbody::setMass(float kilograms) {
    // Zero, negative and NaN masses all fail this test and leave the old mass in place.
    if (!ENGINE_CHECK(kilograms > 0, "a body needs a positive mass")) return;
    def_.mass = kilograms;
    if (body_) system_->world().setMass(body_, kilograms);
}

float Rigidbody::drag() const {
    return def_.linearDamping;
}

void Rigidbody::setDrag(float perSecond) {
    // Negative drag is clamped to 0. The world takes both damping values in one call, so the
    // angular one is passed along unchanged.
    def_.linearDamping = std::max(0.0f, perSecond);
    if (body_) system_->world().setDamping(body_, def_.linearDamping, def_.angularDamping);
}

float Rigidbody::angularDrag() const {
    return def_.angularDamping;
}

void Rigidbody::setAngularDrag(float perSecond) {
    def_.angularDamping = std::max(0.0f, perSecond);
    if (body_) system_->world().setDamping(body_, def_.linearDamping, def_.angularDamping);
}

Vec3 Rigidbody::centerOfMass() const {
    return def_.centerOfMass;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
    def_.centerOfMass = local;
    if (body_) system_->world().setCenterOfMass(body_, local);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (body_) return system_->world().worldCenterOfMass(body_);
    // Without a body the point is worked out from the transform. Scale plays no part: the centre
    // is in metres in the body's frame.
    return transform().position() + transform().rotation() * def_.centerOfMass;
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    // While hidden, the world body is frozen whatever this flag says, so only the flag changes and
    // onShow acts on it later.
    if (body_ && !frozenWhileHidden_) system_->world().setKinematic(body_, kinematic);
}

Vec3 Rigidbody::velocity() const {
    return body_ ? system_->world().linearVelocity(body_) : def_.linearVelocity;
}

void Rigidbody::setVelocity(Vec3 metresPerSecond) {
    // Before the body exists the value is stored and becomes its starting velocity. Once it
    // exists, a kinematic or hidden body ignores the call, and the value is not kept for later.
    if (!body_) {
        def_.linearVelocity = metresPerSecond;
    } else if (!kinematic_ && !frozenWhileHidden_) {
        system_->world().setLinearVelocity(body_, metresPerSecond);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? system_->world().angularVelocityRadians(body_) : def_.angularVelocityRadians;
}

void Rigidbody::setAngularVelocity(Vec3 radiansPerSecond) {
    if (!body_) {
        def_.angularVelocityRadians = radiansPerSecond;
    } else if (!kinematic_ && !frozenWhileHidden_) {
        system_->world().setAngularVelocityRadians(body_, radiansPerSecond);
    }
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    return body_ ? system_->world().pointVelocity(body_, worldPoint) : velocity();
}

void Rigidbody::applyForce(Vec3 force, bool atPoint, Vec3 point, ForceMode mode) {
    // Forces on a missing, kinematic or hidden body are dropped, not saved up.
    if (!body_ || kinematic_ || frozenWhileHidden_) return;
    physics::PhysicsWorld& w = system_->world();
    switch (mode) {
        case ForceMode::Acceleration:
            // The world takes only forces and impulses, so the mass is multiplied in first and
            // cancels out again when the body responds. An acceleration of 2 on a 1200 kg body
            // becomes a force of 2400 N.
            force = force * def_.mass;
            [[fallthrough]];
        case ForceMode::Force:
            atPoint ? w.addForceAtPoint(body_, force, point) : w.addForce(body_, force);
            break;
        case ForceMode::VelocityChange:
            // A velocity change becomes an impulse in the same way: 3 m/s on 10 kg is an impulse
            // of 30.
            force = force * def_.mass;
            [[fallthrough]];
        case ForceMode::Impulse:
            atPoint ? w.addImpulseAtPoint(body_, force, point) : w.addImpulse(body_, force);
            break;
    }
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    applyForce(force, false, {}, mode);
}

void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) {
    // Turns the force from the body's axes to world axes, which applyForce expects.
    applyForce(transform().rotation() * force, false, {}, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    applyForce(force, true, worldPoint, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!body_ || kinematic_ || frozenWhileHidden_) return;
    physics::PhysicsWorld& w = system_->world();
    switch (mode) {
        case ForceMode::Force:
            w.addTorque(body_, torque);
            break;
        case ForceMode::Impulse:
            w.addTorqueImpulse(body_, torque);
            break;
        // The world keeps the inertia to itself; these two change the spin directly, which is what
        // they mean whatever the inertia is.
        case ForceMode::Acceleration:
            // Adds one physics step's worth of spin: 10 rad/s² with a step of 0.02 s adds 0.2
            // rad/s. The call therefore has to be repeated each step to act as a steady
            // acceleration.
            w.setAngularVelocityRadians(
                body_, w.angularVelocityRadians(body_) + torque * Time::fixedDeltaTime());
            break;
        case ForceMode::VelocityChange:
            w.setAngularVelocityRadians(body_, w.angularVelocityRadians(body_) + torque);
            break;
    }
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    addTorque(transform().rotation() * torque, mode);
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier) {
    if (!body_ || kinematic_ || frozenWhileHidden_) return;
    system_->world().addExplosionImpulse(body_, {force, centre, radius, upwardsModifier});
}

bool Rigidbody::isSleeping() const {
    return body_ && system_->world().isSleeping(body_);
}

void Rigidbody::wakeUp() {
    if (body_) system_->world().wakeUp(body_);
}

physics::VehicleId Rigidbody::vehicleId() const {
    // Changes to wheels, bars and tuning only set the flag, so several of them in a row cost one
    // rebuild here. The method is const for its callers, hence the cast.
    if (vehicleDirty_ && system_) system_->rebuildVehicle(const_cast<Rigidbody&>(*this));
    return vehicle_;
}

void Rigidbody::setVehicleTuning(const physics::VehicleTuning& tuning) {
    tuning_ = tuning;
    vehicleDirty_ = true;
}

void Rigidbody::setAntiRollBar(WheelCollider& a, WheelCollider& b, float stiffness) {
    // A pair of wheels has at most one bar, whichever way round it is named, so the old one goes
    // first. A stiffness of zero or less just removes it.
    std::erase_if(bars_, [&](const Bar& bar) {
        return (bar.a == &a && bar.b == &b) || (bar.a == &b && bar.b == &a);
    });
    if (stiffness > 0) bars_.push_back({&a, &b, stiffness});
    vehicleDirty_ = true;
}

float Rigidbody::forwardSpeed() const {
    physics::VehicleId v = vehicleId();
    if (v && system_->world().isValid(v)) return system_->world().forwardSpeed(v);
    // Without a vehicle this is the part of the velocity along the body's forward axis: velocity
    // (3, 0, 4) with forward (0, 0, 1) gives 4, and moving backwards gives a negative speed.
    return dot(velocity(), transform().forward());
}

// Safe to repeat, which matters because colliders and wheels call it too and may be set up before
// the Rigidbody's own onCreate has run.
void Rigidbody::ensureBody() {
    if (body_) return;
    system_ = &PhysicsSystem::of(*this);
    // Works on a copy: pose, type and flags are filled in for creation while def_ keeps just the
    // stored settings.
    physics::BodyDef d = def_;
    d.type = kinematic_ ? physics::BodyType::Kinematic : physics::BodyType::Dynamic;
    d.position = transform().position();
    d.rotation = transform().rotation();
    d.allowSleep = allowSleep;
    d.continuousCollision = continuousCollision;
    body_ = system_->world().createBody(d);
    syncedPosition_ = d.position;
    syncedRotation_ = d.rotation;
    system_->addBody(*this);
}

void Rigidbody::onCreate() {
    ensureBody();
    // Created disabled: no onShow follows, so it starts out as a hidden body does.
    if (!enabled()) onHide();
}

void Rigidbody::onShow() {
    ensureBody();
    if (frozenWhileHidden_) {
        frozenWhileHidden_ = false;
        // Only a body meant to be dynamic is released; one that is kinematic by choice stays
        // frozen. The flag is cleared on both paths so that forces and velocities get through
        // again.
        if (!kinematic_) system_->world().setKinematic(body_, false);
    }
}

// Hiding freezes the body instead of destroying it, so its handle and the colliders attached to it
// stay in place.
void Rigidbody::onHide() {
    if (!body_) return;
    if (!kinematic_) system_->world().setKinematic(body_, true);
    frozenWhileHidden_ = true;
}

void Rigidbody::onDestroy() {
    if (!body_) return;
    // The system is told while body_ still holds its handle; afterwards the handles are cleared,
    // so a second call returns at the top.
    system_->removeBody(*this);
    system_->world().destroyBody(body_);
    body_ = {};
    vehicle_ = {};
}

// ---- Collider ----------------------------------------------------------------------------------

void Collider::make() {
    system_ = &PhysicsSystem::of(*this);
    physics::PhysicsWorld& w = system_->world();
    Transform& t = transform();
    // The size is worked out from the world scale at this moment. A later change of scale, size,
    // material or layer shows up only after the collider is rebuilt, as refresh does.
    physics::ColliderDef d = shape(absolute(t.lossyScale()));
    d.isTrigger = isTrigger;
    d.material = material;
    d.layer = static_cast<uint8_t>(gameObject().layer());
    d.enabled = false;  // onShow switches it on
    rigidbody_ = gameObject().getComponentInParent<Rigidbody>();
    // Left out completely: no world collider is made, and since system_ is already set, onShow
    // does not try again.
    if (rigidbody_ && staticOnly()) {
        log::warn("physics: the mesh collider of " + gameObject().name() +
                  " cannot move with a body; it was left out");
        rigidbody_ = nullptr;
        return;
    }
    // The user id has to exist before the world collider is created, because it is passed in with
    // the definition.
    userId_ = system_->addCollider(*this, rigidbody_ == nullptr);
    d.userId = userId_;
    if (rigidbody_) {
        // The parent may not have been set up yet, and the collider needs its body to attach to.
        rigidbody_->ensureBody();
        Transform& bt = rigidbody_->transform();
        Quat toBody = bt.rotation().inverse();
        // Takes the centre to world space, subtracts the body's position and undoes its rotation.
        // With a body at (10, 0, 0) turned 0 degrees and a centre at (10, 1, 0) in the world, the
        // local offset is (0, 1, 0).
        d.position = toBody * (t.transformPoint(center) - bt.position());
        d.rotation = (toBody * t.rotation()).normalized();
        collider_ = w.addCollider(rigidbody_->body_, d);
    } else {
        physics::BodyDef bd;
        bd.type = physics::BodyType::Static;
        bd.position = t.position();
        bd.rotation = t.rotation();
        // With no Rigidbody above it, the collider gets a static body of its own at the object's
        // pose; unmake has to destroy that body as well.
        staticBody_ = w.createBody(bd);
        syncedPosition_ = bd.position;
        syncedRotation_ = bd.rotation;
        d.position = scale(center, absolute(t.lossyScale()));
        collider_ = w.addCollider(staticBody_, d);
    }
}

void Collider::unmake() {
    if (!system_) return;
    physics::PhysicsWorld& w = system_->world();
    // The validity checks let this run even when the world no longer knows a handle.
    if (collider_ && w.isValid(collider_)) w.removeCollider(collider_);
    if (staticBody_ && w.isValid(staticBody_)) w.destroyBody(staticBody_);
    system_->removeCollider(*this);
    collider_ = {};
    staticBody_ = {};
    rigidbody_ = nullptr;
    userId_ = 0;
}

// Rebuilding leaves the new collider disabled, as make does, so it has to be switched on again
// when the component is active.
void Collider::refresh() {
    if (!system_) return;
    unmake();
    make();
    if (isActiveAndEnabled() && collider_) system_->world().setColliderEnabled(collider_, true);
}

void Collider::onCreate() {
    make();
}

void Collider::onShow() {
    // make has normally run in onCreate; this covers a collider shown without it.
    if (!system_) make();
    if (collider_ && system_->world().isValid(collider_))
        system_->world().setColliderEnabled(collider_, true);
}

void Collider::onHide() {
    if (system_ && collider_ && system_->world().isValid(collider_))
        system_->world().setColliderEnabled(collider_, false);
}

void Collider::onDestroy() {
    unmake();
}

physics::ColliderDef BoxCollider::shape(Vec3 s) const {
    // Halves the scaled size: size (2, -1, 4) at scale (1, 2, 1) gives half extents (1, 1, 2).
    return physics::ColliderDef::box(engine::scale(absolute(size), s) * 0.5f);
}

physics::ColliderDef SphereCollider::shape(Vec3 s) const {
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
    // gives 1.5.
    return physics::ColliderDef::sphere(std::abs(radius) * std::max({s.x, s.y, s.z}));
}

physics::ColliderDef CapsuleCollider::shape(Vec3 s) const {
    // 0 is X, 2 is Z, and any other number is taken as Y.
    physics::Axis axis = direction == 0   ? physics::Axis::X
                         : direction == 2 ? physics::Axis::Z
                                          : physics::Axis::Y;
    float along = direction == 0 ? s.x : direction == 2 ? s.z : s.y;
    // The height follows the scale along the capsule and the radius the larger of the other two.
    // For a Y capsule of radius 0.5 and height 2 at scale (1, 3, 2), the radius becomes 1 and the
    // height 6.
    float across = direction == 0   ? std::max(s.y, s.z)
                   : direction == 2 ? std::max(s.x, s.y)
                                    : std::max(s.x, s.z);
    float r = std::abs(radius) * across;
    // Like a ball when the length does not reach past the two caps.
    float h = std::max(std::abs(height) * along, 2 * r + 1e-4f);
    return physics::ColliderDef::capsule(r, h, axis);
}

physics::ColliderDef MeshCollider::shape(Vec3 s) const {
    physics::MeshId id;
    // With no mesh assigned, the id stays at its default value.
    if (mesh) id = PhysicsSystem::of(*this).meshFor(mesh);
    return physics::ColliderDef::triangleMesh(id, s);
}

// ---- WheelCollider ----------------------------------------------------------------------------

void WheelCollider::setSetup(const physics::WheelSetup& s) {
    radius = s.radius;
    mass = s.mass;
    suspensionDistance = s.suspensionRestLength;
    suspensionTravel = s.maxSuspensionTravel;
    spring = s.suspensionStiffness;
    damper = s.dampingCompression;
    reboundDamper = s.dampingRelaxation;
    maxSuspensionForce = s.maxSuspensionForce;
    friction = s.frictionSlip;
    longitudinalGrip = s.longitudinalGrip;
    rollInfluence = s.rollInfluence;
}

void WheelCollider::applySetup() {
    if (rigidbody_) rigidbody_->vehicleDirty_ = true;
}

physics::WheelSetup WheelCollider::setupIn(const Transform& body) const {
    const Transform& t = transform();
    Quat toBody = body.rotation().inverse();
    // The wheel's rotation as seen from the body. Its down axis becomes the suspension direction
    // and its X axis the axle, so turning the wheel object tilts both.
    Quat relative = toBody * t.rotation();
    physics::WheelSetup s;
    s.connectionPoint = toBody * (t.transformPoint(center) - body.position());
    s.direction = relative * Vec3{0, -1, 0};
    s.axle = relative * Vec3{1, 0, 0};
    s.suspensionRestLength = suspensionDistance;
    s.maxSuspensionTravel = suspensionTravel;
    s.suspensionStiffness = spring;
    s.dampingCompression = damper;
    s.dampingRelaxation = reboundDamper;
    s.maxSuspensionForce = maxSuspensionForce;
    s.radius = radius;
    s.mass = mass;
    s.frictionSlip = friction;
    s.longitudinalGrip = longitudinalGrip;
    s.rollInfluence = rollInfluence;
    return s;
}

const physics::WheelState* WheelCollider::state() const {
    if (!rigidbody_) return nullptr;
    // Asked for before index_ is tested, so that a pending rebuild happens first. The result
    // points into the world's own data and is best read at once, as the callers here do.
    physics::VehicleId v = rigidbody_->vehicleId();
    if (!v || index_ < 0 || !rigidbody_->system_->world().isValid(v)) return nullptr;
    return &rigidbody_->system_->world().wheelState(v, index_);
}

bool WheelCollider::isGrounded() const {
    const physics::WheelState* s = state();
    return s && s->grounded;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    hit = WheelHit{};
    const physics::WheelState* s = state();
    if (!s) {
        // No vehicle yet: the wheel's lowest reach below its object.
        hit.point = transform().position() - transform().up() * (suspensionDistance + radius);
        hit.normal = transform().up();
        return false;
    }
    // The contact fields are filled in even when the wheel is off the ground; the return value
    // tells whether they describe a real contact, and the collider is looked up only then.
    hit.point = s->contactPoint;
    hit.normal = s->contactNormal;
    hit.forwardSlip = s->forwardSlip;
    hit.sidewaysSlip = s->sidewaysSlip;
    hit.force = s->load;
    if (s->grounded) hit.collider = rigidbody_->system_->colliderByUserId(s->groundUserId);
    return s->grounded;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    if (const physics::WheelState* s = state()) {
        position = s->position;
        rotation = s->rotation;
        return;
    }
    // Without a vehicle the wheel is shown hanging at its rest length, unsteered and unspun.
    position = transform().position() - transform().up() * suspensionDistance;
    rotation = transform().rotation();
}

float WheelCollider::rpm() const {
    const physics::WheelState* s = state();
    return s ? s->rpm : 0.0f;
}

float WheelCollider::compression() const {
    const physics::WheelState* s = state();
    return s ? s->compression : 0.0f;
}

void WheelCollider::onShow() {
    rigidbody_ = gameObject().getComponentInParent<Rigidbody>();
    if (!rigidbody_) {
        log::warn("physics: the wheel " + gameObject().name() + " has no body above it");
        return;
    }
    // The body must exist before a vehicle can be built on it, whichever component was set up
    // first.
    rigidbody_->ensureBody();
    rigidbody_->wheels_.push_back(this);
    rigidbody_->vehicleDirty_ = true;
}

void WheelCollider::onHide() {
    // Makes a second call harmless, which onDestroy relies on when the wheel was hidden before.
    // The flag is set before the pointer is dropped, as the body could not be reached afterwards.
    if (!rigidbody_) return;
    std::erase(rigidbody_->wheels_, this);
    rigidbody_->vehicleDirty_ = true;
    rigidbody_ = nullptr;
    index_ = -1;
}

void WheelCollider::onDestroy() {
    onHide();
}

// ---- Physics ------------------------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, bool includeTriggers) {
    auto* sys = SceneManager::activeScene().findSystem<PhysicsSystem>();
    // A scene without a physics system counts as a miss. On any miss the caller's hit is left as
    // it was.
    if (!sys) return false;
    auto found = sys->raycast(origin, direction, maxDistance, layerMask, includeTriggers);
    if (!found) return false;
    hit = *found;
    return true;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, uint32_t layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> out;
    auto* sys = SceneManager::activeScene().findSystem<PhysicsSystem>();
    if (!sys) return out;
    physics::QueryFilter filter;
    filter.layerMask = layerMask;
    filter.includeTriggers = includeTriggers;
    // Ids that the system cannot match to a component are skipped, so the result holds no null
    // pointers.
    for (physics::ColliderId id : sys->world().overlapSphere(centre, radius, filter))
        if (Collider* c = sys->collider(id)) out.push_back(c);
    return out;
}

}  // namespace engine

// Physics on the object model: rigid bodies, colliders and wheels as components of objects.
//
// Each scene that uses them gets one PhysicsSystem (physics_system.h) holding the scene's
// PhysicsWorld. The components make and remove what they stand for in that world:
// - A Rigidbody's body is made when its object is created and removed with it. Its frame is its
//   object's world pose.
// - A Collider joins the nearest Rigidbody on its object or its parents, at its pose relative to
//   that body; with no Rigidbody above it, it makes a static body of its own at its object.
//   Shape sizes are multiplied by the object's world scale when the collider is made.
// - The WheelColliders under one Rigidbody make one raycast vehicle of that body.
// - A collider collides and triggers only while it is shown (enabled, object active). A hidden
//   Rigidbody is frozen in place and its colliders are off; shown again, it carries on (from
//   rest).
// Transforms and bodies meet once per physics step (PhysicsSystem::fixedStep): a transform that
// game code moved puts its body there, and moving bodies write their poses back.
//
// Units: metres, kilograms, seconds, newtons; angles in degrees unless a name says radians.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/world.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;
class WheelCollider;

/// How addForce and its kin read their vector.
enum class ForceMode {
    Force,           ///< newtons, spread over the next step
    Acceleration,    ///< metres per second squared over the next step, whatever the mass
    Impulse,         ///< newton-seconds, at once
    VelocityChange,  ///< metres per second added at once, whatever the mass
};

class Rigidbody : public Component {
  public:
    /// Kilograms, positive.
    float mass() const;
    void setMass(float kilograms);
    /// Linear and angular damping, a rate per second (motion decays as exp(-drag × t)).
    float drag() const;
    void setDrag(float perSecond);
    float angularDrag() const;
    void setAngularDrag(float perSecond);
    /// In the object's own frame, metres. Lowering it keeps a vehicle on its wheels.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    /// A kinematic body is frozen: physics no longer moves it (velocities cleared); moving its
    /// transform moves it and pushes what it meets. Switching back gives it to the simulation.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    /// Sweeps fast motion so that it cannot tunnel through thin track pieces. Set before the
    /// object is created.
    bool continuousCollision = false;
    /// False keeps the body awake when it rests. Set before the object is created.
    bool allowSleep = true;

    /// Metres per second, world axes.
    Vec3 velocity() const;
    void setVelocity(Vec3 metresPerSecond);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    /// Velocity of the body's material at a world point, metres per second.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    /// World-space force through the centre of mass. Ignored while kinematic.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// The same along the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// World axes: newton-metres (Force), newton-metre-seconds (Impulse); Acceleration and
    /// VelocityChange are in radians per second squared and radians per second.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// An impulse away from `centre` (newton-seconds at the centre, fading to 0 at `radius`
    /// metres), taken from a point `upwardsModifier` metres below the centre so that larger
    /// values throw upward. Applied at the body's point nearest the centre.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0);

    bool isSleeping() const;
    void wakeUp();

    /// Null until the object is created, and after it is destroyed.
    physics::BodyId bodyId() const { return body_; }
    /// The vehicle the wheels under this body make; null without shown wheels.
    physics::VehicleId vehicleId() const;
    /// The system of this body's scene; null until the object is created.
    PhysicsSystem* system() const { return system_; }

    /// Handling of the vehicle the wheels make (downforce, air control, stabiliser).
    const physics::VehicleTuning& vehicleTuning() const { return tuning_; }
    void setVehicleTuning(const physics::VehicleTuning& tuning);
    /// Couples two wheels of one axle against body roll; newtons per metre of compression
    /// difference. Setting a pair again replaces its stiffness; 0 removes it.
    void setAntiRollBar(WheelCollider& a, WheelCollider& b, float stiffness);
    /// Forward speed of the vehicle along the body's +Z, metres per second (0 without wheels).
    float forwardSpeed() const;

  protected:
    void onCreate() override;
    void onShow() override;
    void onHide() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    friend class Collider;
    friend class WheelCollider;
    void ensureBody();
    void applyForce(Vec3 force, bool atPoint, Vec3 point, ForceMode mode);

    physics::BodyDef def_{};
    bool kinematic_ = false;
    bool frozenWhileHidden_ = false;
    PhysicsSystem* system_ = nullptr;
    physics::BodyId body_;
    // The transform's world pose when the body last wrote it or was put there; a difference
    // means game code moved the object.
    Vec3 syncedPosition_;
    Quat syncedRotation_;
    // Wheels in the order they were shown; the vehicle is remade when the set changes.
    std::vector<WheelCollider*> wheels_;
    struct Bar {
        WheelCollider* a;
        WheelCollider* b;
        float stiffness;
    };
    std::vector<Bar> bars_;
    physics::VehicleTuning tuning_{};
    physics::VehicleId vehicle_;
    bool vehicleDirty_ = false;
};

class Collider : public Component {
  public:
    /// A trigger reports bodies that enter and stay instead of pushing them. Set before the
    /// object is created (or call refresh()).
    bool isTrigger = false;
    /// Shape centre in the object's own frame, metres (before the object's scale).
    Vec3 center;
    physics::PhysicsMaterial material;

    /// The body this collider belongs to; null for a static collider.
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    /// Null until the object is created, and for a collider the world refused (logged).
    physics::ColliderId colliderId() const { return collider_; }
    /// Remakes the world's collider from the fields above and the shape's own.
    void refresh();

  protected:
    /// The shape, sized for an object of world scale `scale`; position and flags are filled in
    /// by the base.
    virtual physics::ColliderDef shape(Vec3 scale) const = 0;
    /// Mesh colliders refuse to join a moving body.
    virtual bool staticOnly() const { return false; }

    void onCreate() override;
    void onShow() override;
    void onHide() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    void make();
    void unmake();

    PhysicsSystem* system_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    physics::BodyId staticBody_;  // owned, for a collider without a Rigidbody above it
    physics::ColliderId collider_;
    uint64_t userId_ = 0;
    Vec3 syncedPosition_;
    Quat syncedRotation_;
};

class BoxCollider : public Collider {
  public:
    /// Full edge lengths, metres.
    Vec3 size{1, 1, 1};

  protected:
    physics::ColliderDef shape(Vec3 scale) const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;  ///< metres; scaled by the largest axis of the object's scale

  protected:
    physics::ColliderDef shape(Vec3 scale) const override;
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    /// Total length along `direction`, caps included, metres.
    float height = 2.0f;
    /// The capsule's axis in the object's frame: 0 is X, 1 is Y, 2 is Z.
    int direction = 1;

  protected:
    physics::ColliderDef shape(Vec3 scale) const override;
};

/// Triangles in the object's own frame: three indices per triangle into `positions`.
struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<uint32_t> indices;
};

/// A track piece's surface. Static only: under a Rigidbody it is refused (logged). Copies that
/// share one TriangleMesh share one shape in the world.
class MeshCollider : public Collider {
  public:
    std::shared_ptr<const TriangleMesh> mesh;

  protected:
    physics::ColliderDef shape(Vec3 scale) const override;
    bool staticOnly() const override { return true; }
};

/// What a wheel touches, after the latest physics step.
struct WheelHit {
    /// Ground contact, world; while airborne, the last contact (the wheel's lowest reach if it
    /// has never touched).
    Vec3 point;
    /// Ground normal at that contact; the body's up if the wheel has never touched.
    Vec3 normal{0, 1, 0};
    /// Metres per second the tyre slips along its heading: positive spinning, negative locked.
    float forwardSlip = 0;
    /// Metres per second the contact patch slides sideways, positive toward the wheel's right.
    float sidewaysSlip = 0;
    /// Newtons pressing the wheel on the ground (0 in the air).
    float force = 0;
    /// The ground's collider; null while airborne.
    Collider* collider = nullptr;
};

/// One wheel of the vehicle its Rigidbody makes. The wheel's object (moved by `center`) marks
/// the top of its suspension; the wheel hangs below along the object's down axis and rolls
/// about its right axis. The setup fields are read when the vehicle is made; after changing
/// them, call applySetup().
class WheelCollider : public Component {
  public:
    float radius = 0.36f;  ///< metres
    /// Kilograms; only sets how fast the wheel spins up when it slips.
    float mass = 20.0f;
    /// From the top of the suspension to the wheel centre, spring unloaded, metres.
    float suspensionDistance = 0.3f;
    /// How far the spring can compress, metres.
    float suspensionTravel = 0.2f;
    /// Newtons per metre of compression.
    float spring = 45000.0f;
    /// Newton-seconds per metre, compressing and extending.
    float damper = 4500.0f;
    float reboundDamper = 3500.0f;
    /// Newtons; caps the spring's push on hard landings.
    float maxSuspensionForce = 60000.0f;
    /// Peak tyre force as a multiple of the wheel's load.
    float friction = 1.6f;
    /// Lengthwise grip compared with sideways grip (above 1 holds more under motor and brake).
    float longitudinalGrip = 1.2f;
    /// Height of the tyre forces, 1 at the contact patch, 0 at the centre of mass.
    float rollInfluence = 0.15f;
    Vec3 center;

    // Held until changed; pushed to the world at every physics step.
    float motorTorque = 0;  ///< newton-metres, positive drives forward
    float brakeTorque = 0;  ///< newton-metres, not negative
    float steerAngle = 0;   ///< degrees, positive toward the right

    /// Copies the fields of a tuned wheel (suspension, tyre, size).
    void setSetup(const physics::WheelSetup& setup);
    /// Remakes the vehicle so that changed setup fields take effect.
    void applySetup();

    bool isGrounded() const;
    /// Fills `hit` (always: finite values while airborne too); returns whether it touches.
    bool getGroundHit(WheelHit& hit) const;
    /// World pose to draw the wheel at, steering and spin included.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    /// Revolutions per minute, positive rolling forward.
    float rpm() const;
    /// Metres the spring is pressed in, 0 to suspensionTravel.
    float compression() const;
    Rigidbody* attachedRigidbody() const { return rigidbody_; }

  protected:
    void onShow() override;
    void onHide() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    const physics::WheelState* state() const;
    physics::WheelSetup setupIn(const Transform& body) const;

    Rigidbody* rigidbody_ = nullptr;
    int index_ = -1;  // in the vehicle, while it is made
};

/// A ray's hit on a collider.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;  ///< metres from the origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< the collider's body; null for a static collider
};

/// Queries over the active scene's physics, for game code.
class Physics {
  public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    /// Closest solid collider (triggers too when asked) along `direction` within `maxDistance`
    /// metres, on layers whose bit is set in `layerMask`. False when nothing is hit or the
    /// scene has no physics.
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kAllLayers, bool includeTriggers = false);
    static bool raycast(Vec3 origin, Vec3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kAllLayers);
    /// Shown colliders overlapping a sphere.
    static std::vector<Collider*> overlapSphere(Vec3 centre, float radius,
                                                uint32_t layerMask = kAllLayers,
                                                bool includeTriggers = false);
};

}  // namespace engine

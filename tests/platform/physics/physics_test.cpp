/*
 * Drives a PhysicsWorld through its public calls and checks what comes back: trigger events, body
 * motion, explosion impulses, queries, shared meshes, wheel states and a hash of the whole state.
 * The helpers at the top build static boxes, a ground slab and balls. A typical test places them,
 * advances time in fixed steps and compares the result with numbers worked out from the geometry.
 * Trigger events and wheel states describe the latest step, so they are read after a step and
 * before the next one. Each test builds its own worlds, but log capture, stderr output and assert
 * handling are global and have to be put back by whichever test changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/physics/world.h"

using namespace engine;
using namespace engine::physics;

namespace {

// 50 steps make one second, so a loop of 250 steps covers 5 s. The step counts and tolerances
// below are worked out for this length; changing it shifts nearly all of them.
constexpr float kDt = 0.02f;

void steps(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.step(kDt);
}

// `half` holds half extents: {1, 1, 1} gives a cube 2 m on a side. The collider takes its pose
// from the body, so the rotation belongs on the body and the box itself stays centred on it.
BodyId staticBox(PhysicsWorld& w, Vec3 at, Vec3 half, Quat rotation = {}, uint64_t user = 0,
                 bool trigger = false) {
    BodyDef d;
    d.type = BodyType::Static;
    d.position = at;
    d.rotation = rotation;
    BodyId b = w.createBody(d);
    ColliderDef c = ColliderDef::box(half);
    c.userId = user;
    c.isTrigger = trigger;
    w.addCollider(b, c);
    return b;
}

// A wide slab whose top face passes through the origin, tilted by `tilt`.
BodyId ground(PhysicsWorld& w, Quat tilt = {}, uint64_t user = 1) {
    // The centre sits one unit below the origin along the slab's own down axis, and the half
    // height is also 1, so the top face passes through the origin at any tilt. That makes the
    // surface the plane dot(p, up) = 0, which the wheel tests rely on. The slab is 200 m wide and
    // 800 m long, so z must stay within 400 of the origin.
    return staticBox(w, tilt * Vec3{0, -1, 0}, {100, 1, 400}, tilt, user);
}

struct Ball {
    BodyId body;
    ColliderId collider;
};

// Hands back both handles because the tests use them differently: the body is moved or destroyed,
// the collider is switched off or removed. The mass is left at its default of 1, so an impulse in
// N·s is also the change of speed in m/s.
Ball ball(PhysicsWorld& w, Vec3 at, BodyType type, uint64_t user, float radius = 0.5f,
          bool trigger = false) {
    BodyDef d;
    d.type = type;
    d.position = at;
    Ball b;
    b.body = w.createBody(d);
    ColliderDef c = ColliderDef::sphere(radius);
    c.userId = user;
    c.isTrigger = trigger;
    b.collider = w.addCollider(b.body, c);
    return b;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keeps the order of the events, so comparing strings also checks sorting and duplicates. Each
// event ends in a space, which is why the expected strings do too; no events give an empty string.
std::string describe(const std::vector<TriggerEvent>& events) {
    std::string s;
    for (const TriggerEvent& e : events) {
        s += e.phase == TriggerPhase::Enter  ? "Enter"
             : e.phase == TriggerPhase::Stay ? "Stay"
                                             : "Exit";
        s += "(" + std::to_string(e.triggerUserId) + "," + std::to_string(e.otherUserId) + ") ";
    }
    return s;
}

}  // namespace

// Triggers ---------------------------------------------------------------------------------------

class PhysicsTriggers : public ::testing::Test {
  protected:
    // Without gravity the bodies stay where they are put, so an event can come only from what a
    // test does and not from something falling.
    void SetUp() override { w.setGravity({}); }
    PhysicsWorld w;
};

TEST_F(PhysicsTriggers, EnterThenStayThenExitWithTheOtherCollidersId) {
    BodyId gate = staticBox(w, {0, 0, 0}, {1, 1, 1}, {}, 7, true);
    Ball car = ball(w, {0, 0, 0.5f}, BodyType::Dynamic, 42);
    EXPECT_TRUE(w.triggerEvents().empty()) << "nothing before the first step";

    w.step(kDt);
    ASSERT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");
    // The checks on `e` must come before the next step, because that step replaces the event list.
    const TriggerEvent& e = w.triggerEvents()[0];
    EXPECT_EQ(e.other, car.collider);
    EXPECT_EQ(e.otherBody, car.body);
    EXPECT_EQ(e.triggerBody, gate);
    EXPECT_TRUE(w.isTrigger(e.trigger));

    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Stay(7,42) ");
    // At z = 5 the ball spans 4.5 to 5.5 while the gate ends at 1. The Exit shows up in the step
    // after the teleport, and one step later the pair is forgotten and reports nothing.
    w.teleport(car.body, {0, 0, 5}, {}, true);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Exit(7,42) ");
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "");
}

TEST_F(PhysicsTriggers, OnlyShapesThatTouchCountNotTheirBoxes) {
    ball(w, {0, 0, 0}, BodyType::Static, 7, 1.0f, true);
    // The box's corner is 1.27 m from the sphere's centre; their bounding boxes overlap.
    BodyDef d;
    d.position = {1.2f, 1.2f, 0};
    BodyId b = w.createBody(d);
    w.addCollider(b, ColliderDef::box({0.3f, 0.3f, 0.3f}));
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "");
    // The box now spans 0.6 to 1.2 on x and y, so its nearest edge is 0.6 × √2 = 0.85 m from the
    // centre, inside the sphere's radius of 1.
    w.teleport(b, {0.9f, 0.9f, 0}, {}, true);
    w.step(kDt);
    // Checked by count because the box was given no user id to compare.
    EXPECT_EQ(w.triggerEvents().size(), 1u);
}

TEST_F(PhysicsTriggers, SwitchedOffColliderIsSilentAndEntersAfreshWhenSwitchedOnAgain) {
    // A health kit: a standing capsule trigger.
    Ball kit;
    BodyDef d;
    d.type = BodyType::Static;
    kit.body = w.createBody(d);
    ColliderDef capsule = ColliderDef::capsule(0.5f, 2.0f);
    capsule.isTrigger = true;
    capsule.userId = 7;
    kit.collider = w.addCollider(kit.body, capsule);
    // The capsule's height includes its caps, so the upper cap is centred at y = 0.5. The ball is
    // √(0.4² + 0.5²) = 0.64 m from there, less than the two radii together (1.0), so they overlap.
    Ball car = ball(w, {0, 0.9f, 0.5f}, BodyType::Dynamic, 42);
    w.step(kDt);
    ASSERT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");

    // The kit switches itself off on touch: no Exit, nothing while off.
    w.setColliderEnabled(kit.collider, false);
    EXPECT_FALSE(w.isColliderEnabled(kit.collider));
    for (int i = 0; i < 3; ++i) {
        w.step(kDt);
        EXPECT_EQ(describe(w.triggerEvents()), "");
    }
    // Switching off made the world forget the pair, so the same overlap counts as a new touch and
    // gives Enter rather than Stay.
    w.setColliderEnabled(kit.collider, true);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");

    // The same for the solid side, and for an off-and-on between two steps.
    w.setColliderEnabled(car.collider, false);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "");
    w.setColliderEnabled(car.collider, true);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");
    // No step runs between these two calls, yet Enter is expected again. The pair therefore has to
    // be dropped by the switching itself; comparing the enabled flag from one step to the next
    // would miss it and report Stay.
    w.setColliderEnabled(kit.collider, false);
    w.setColliderEnabled(kit.collider, true);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");
}

TEST_F(PhysicsTriggers, RemovedBodiesAndCollidersReportNothingMore) {
    ball(w, {0, 0, 0}, BodyType::Static, 7, 2.0f, true);
    Ball a = ball(w, {0, 0, 0.5f}, BodyType::Dynamic, 1);
    Ball b = ball(w, {0, 0, -0.5f}, BodyType::Dynamic, 2);
    w.step(kDt);
    ASSERT_EQ(describe(w.triggerEvents()), "Enter(7,1) Enter(7,2) ");
    // Two ways for a partner to vanish: `a` loses its whole body, `b` only its collider while its
    // body lives on. Neither gives an Exit, since the event would name a collider that no longer
    // exists.
    w.destroyBody(a.body);
    w.removeCollider(b.collider);
    EXPECT_FALSE(w.isValid(a.body));
    EXPECT_FALSE(w.isValid(b.collider));
    // Asking a removed collider whether it is enabled is allowed and answers false.
    EXPECT_FALSE(w.isColliderEnabled(b.collider));
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "");
    // A new body in the freed slot is a new collider, not the old one coming back.
    Ball c = ball(w, {0, 0, 0.5f}, BodyType::Dynamic, 3);
    // A handle must tell apart successive users of one slot; if it held the slot alone, these two
    // would compare equal and the new ball could be taken for the old one.
    EXPECT_NE(c.body, a.body);
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "Enter(7,3) ");
}

TEST_F(PhysicsTriggers, WhichPairsReport) {
    // One pairing of body types. With `sameBody` set, the second collider goes on the trigger's
    // own body, and `otherBody` and `otherIsTrigger` are not read.
    struct Row {
        const char* name;
        BodyType triggerBody;
        BodyType otherBody;
        bool otherIsTrigger;
        bool sameBody;
        bool reported;
    };
    // The rule behind the table: a pair reports when exactly one side is a trigger, the two sit on
    // different bodies and at least one of those bodies is not static.
    const Row rows[] = {
        {"static trigger, dynamic body", BodyType::Static, BodyType::Dynamic, false, false, true},
        {"static trigger, kinematic body", BodyType::Static, BodyType::Kinematic, false, false,
         true},
        {"kinematic trigger, static collider", BodyType::Kinematic, BodyType::Static, false, false,
         true},
        {"static trigger, static collider", BodyType::Static, BodyType::Static, false, false,
         false},
        {"two triggers", BodyType::Dynamic, BodyType::Dynamic, true, false, false},
        {"the trigger's own body", BodyType::Dynamic, BodyType::Dynamic, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new world for each row keeps the pairs of earlier rows out of the event list.
        PhysicsWorld world;
        world.setGravity({});
        Ball t = ball(world, {}, row.triggerBody, 7, 1.0f, true);
        if (row.sameBody) {
            ColliderDef c = ColliderDef::sphere(0.5f);
            c.userId = 8;
            world.addCollider(t.body, c);
        } else {
            // The shapes overlap in each row, here and in the shared-body case, so an empty result
            // comes from the pairing rule and not from distance.
            ball(world, {0, 0.5f, 0}, row.otherBody, 8, 0.5f, row.otherIsTrigger);
        }
        world.step(kDt);
        EXPECT_EQ(describe(world.triggerEvents()), row.reported ? "Enter(7,8) " : "");
    }
}

TEST_F(PhysicsTriggers, EventsAreSortedAndOnePerPair) {
    // Two colliders of one body in two triggers: four pairs, each once although every pair
    // touches in several points.
    BodyDef d;
    BodyId car = w.createBody(d);
    ColliderDef front = ColliderDef::box({0.5f, 0.5f, 0.5f}, {0, 0, 1});
    front.userId = 21;
    ColliderDef back = ColliderDef::box({0.5f, 0.5f, 0.5f}, {0, 0, -1});
    back.userId = 22;
    w.addCollider(car, front);
    w.addCollider(car, back);
    staticBox(w, {0, 0, 0}, {2, 2, 2}, {}, 5, true);
    staticBox(w, {0, 0, 0}, {3, 3, 3}, {}, 6, true);
    w.step(kDt);
    // Ordered by trigger first, then by the other collider. User ids rise in the order of creation
    // here, so this string does not show whether the sort goes by handle or by user id.
    EXPECT_EQ(describe(w.triggerEvents()), "Enter(5,21) Enter(5,22) Enter(6,21) Enter(6,22) ");
}

TEST_F(PhysicsTriggers, FollowTheirMovingBodies) {
    // A pick-up on the end of a turning arm sweeps over a ball lying 4 m away.
    BodyDef arm;
    arm.type = BodyType::Kinematic;
    BodyId pivot = w.createBody(arm);
    ColliderDef kit = ColliderDef::sphere(0.5f, {4, 0, 0});
    kit.isTrigger = true;
    kit.userId = 7;
    w.addCollider(pivot, kit);
    // +X turns toward -Z under a positive turn about +Y; the ball waits a quarter turn away.
    ball(w, {0, 0, -4}, BodyType::Dynamic, 42, 0.3f);
    int firstEnter = -1;
    for (int i = 1; i <= 45 && firstEnter < 0; ++i) {
        // The target angle is computed afresh from `i`, 3 degrees a step, so no rounding adds up.
        // 45 steps would carry the arm to 135 degrees, well past the ball at 90.
        w.moveKinematic(pivot, {}, Quat::angleAxis(3.0f * i, Vec3::up()));
        w.step(kDt);
        if (!w.triggerEvents().empty()) {
            EXPECT_EQ(describe(w.triggerEvents()), "Enter(7,42) ");
            firstEnter = i;
        }
    }
    // The spheres touch once the arm is within about 11.5 degrees of the ball.
    EXPECT_GE(firstEnter, 26);
    // The spheres touch at a distance of 0.8 m, which at 4 m is an angle of 2 × asin(0.1) = 11.5
    // degrees. The arm gets there at 78.5 degrees: step 26 stands at 78 and step 27 at 81. The
    // range of two steps leaves room for a small contact margin.
    EXPECT_LE(firstEnter, 27);

    // A static trigger sees a kinematic body driven into it.
    PhysicsWorld other;
    // This world keeps its default gravity, which has no effect here: a kinematic body goes where
    // it is driven, and a static one stays.
    staticBox(other, {0, 0, 10}, {1, 1, 1}, {}, 9, true);
    Ball lift = ball(other, {}, BodyType::Kinematic, 43);
    int entered = -1;
    for (int i = 1; i <= 40 && entered < 0; ++i) {
        other.moveKinematic(lift.body, {0, 0, 0.45f * i}, {});
        other.step(kDt);
        if (!other.triggerEvents().empty()) entered = i;
    }
    // At step 18 the front is at 18 × 0.45 + 0.5 = 8.6 m, at step 19 it is at 9.05 m.
    EXPECT_EQ(entered, 19);  // the ball's front passes 9 m
}

// Bodies ---------------------------------------------------------------------------------------

TEST(PhysicsBodies, KinematicFreezesInPlaceAndSwitchingBackRestoresDynamics) {
    PhysicsWorld w;
    Ball b = ball(w, {0, 10, 0}, BodyType::Dynamic, 1);
    steps(w, 10);
    // 0.2 s of falling gives about 2 m/s downward. The test needs real motion here, or the freeze
    // below would prove nothing.
    ASSERT_LT(w.linearVelocity(b.body).y, -1.0f);

    w.setKinematic(b.body, true);
    EXPECT_EQ(w.bodyType(b.body), BodyType::Kinematic);
    Pose frozen = w.pose(b.body);
    // Forces and impulses on a kinematic body must have no effect now and must not be stored for
    // later either; the speed check at the end of the test would show a stored push.
    for (int i = 0; i < 50; ++i) {
        w.addForce(b.body, {0, 1000, 0});
        w.addImpulse(b.body, {5, 0, 0});
        w.step(kDt);
    }
    EXPECT_EQ(w.pose(b.body).position, frozen.position);
    EXPECT_EQ(w.linearVelocity(b.body), Vec3{});
    // The return value tells whether the body was pushed, so a kinematic body well inside the
    // radius still answers false.
    EXPECT_FALSE(w.addExplosionImpulse(b.body, {100, {0, 9, 0}, 10, 0}));
    // Moved only by setting its pose.
    w.teleport(b.body, {0, 20, 0}, {}, false);
    w.step(kDt);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in Vec3{0, 20, 0} would split the macro's arguments.
    EXPECT_EQ(w.pose(b.body).position, (Vec3{0, 20, 0}));

    w.setKinematic(b.body, false);
    EXPECT_EQ(w.bodyType(b.body), BodyType::Dynamic);
    EXPECT_FLOAT_EQ(w.mass(b.body), 1.0f);
    steps(w, 10);
    EXPECT_LT(w.pose(b.body).position.y, 19.9f);
    // 10 steps are 0.2 s, so the speed must be that of a fall from rest, 1.96 m/s. Neither the
    // speed from before the freeze nor the pushes during it may come back.
    EXPECT_NEAR(w.linearVelocity(b.body).y, -9.81f * 0.2f, 0.05f);
}

TEST(PhysicsBodies, TeleportPlacesExactlyAndKeepsOrClearsMotion) {
    PhysicsWorld w;
    w.setGravity({});
    Ball b = ball(w, {}, BodyType::Dynamic, 1);
    w.setLinearVelocity(b.body, {3, 0, 0});
    w.setAngularVelocityRadians(b.body, {0, 2, 0});
    // A vehicle reset: stop the travel, keep the spin, put it exactly on the reset point.
    w.setLinearVelocity(b.body, {});
    Quat facing = Quat::angleAxis(90, Vec3::up());
    // The last argument decides what happens to the motion: false keeps both velocities as they
    // are, true clears them. The travel was zeroed by hand beforehand, so only the spin is left to
    // survive.
    w.teleport(b.body, {5, 1, 2}, facing, false);
    EXPECT_EQ(w.pose(b.body).position, (Vec3{5, 1, 2}));
    EXPECT_NEAR(angleBetween(w.pose(b.body).rotation, facing), 0.0f, 0.01f);
    EXPECT_EQ(w.linearVelocity(b.body), Vec3{});
    EXPECT_EQ(w.angularVelocityRadians(b.body), (Vec3{0, 2, 0}));
    w.teleport(b.body, {0, 0, 0}, {}, true);
    EXPECT_EQ(w.angularVelocityRadians(b.body), Vec3{});
}

TEST(PhysicsBodies, CentreOfMassMovesWithoutMovingTheBody) {
    PhysicsWorld w;
    w.setGravity({});
    BodyDef d;
    d.position = {1, 2, 3};
    d.mass = 2;
    BodyId b = w.createBody(d);
    w.addCollider(b, ColliderDef::box({1, 0.5f, 2}));
    // The offset is in the body's own frame. The body is not rotated, so the world position is
    // simply 2 − 0.5 = 1.5 on y.
    w.setCenterOfMass(b, {0, -0.5f, 0});
    EXPECT_EQ(w.pose(b).position, (Vec3{1, 2, 3}));
    EXPECT_EQ(w.worldCenterOfMass(b), (Vec3{1, 1.5f, 3}));
    // A push through the centre of mass moves without turning.
    w.addImpulseAtPoint(b, {4, 0, 0}, w.worldCenterOfMass(b));
    // 4 N·s on 2 kg gives 2 m/s at once, with no step in between. The lever arm is zero, so the
    // spin can be compared with zero exactly.
    EXPECT_EQ(w.linearVelocity(b), (Vec3{2, 0, 0}));
    EXPECT_EQ(w.angularVelocityRadians(b), Vec3{});
}

TEST(PhysicsBodies, RestingBodiesSleepButVehiclesDoNot) {
    PhysicsWorld w;
    ground(w);
    Ball crate = ball(w, {0, 0.5f, 0}, BodyType::Dynamic, 1);
    auto car = w.spawnVehicle(carPreset(), {10, 0.7f, 0}, {}, 2);
    // 5 s are enough for the ball to come to rest and fall asleep. The car rests on its springs
    // for the same time and must stay awake.
    steps(w, 250);
    EXPECT_TRUE(w.isSleeping(crate.body));
    EXPECT_FALSE(w.isSleeping(car.body));
    w.addImpulse(crate.body, {0, 1, 0});
    // The impulse wakes the body immediately, before any step runs.
    EXPECT_FALSE(w.isSleeping(crate.body));
}

// Stale handles --------------------------------------------------------------------------------

namespace {

// The release policy, as players run it: a failed check is logged and the call gives up.
class PhysicsStaleHandles : public ::testing::Test {
  protected:
    // The calls here change global state that outlives the test object, which is why TearDown
    // undoes it. Assert state is reset first so that a check already logged by an earlier test is
    // not treated as a repeat and left out of the count.
    void SetUp() override {
        resetAssertsForTest();
        setAssertHandler(logOnceOnAssert);
        log::setStderr(false);
        log::startCapture();
    }
    void TearDown() override {
        log::stopCapture();
        log::setStderr(true);
        resetAssertsForTest();
    }
};

// A dropped ball, destroyed, and a new one in its freed slots.
Ball buildAndDestroyOne(PhysicsWorld& w) {
    // Every call builds the same world in the same order, so two results can be compared by hash.
    // The second ball takes over the freed slots, so a stale handle checked by slot alone would
    // hit a living ball and change the outcome.
    ground(w);
    Ball gone = ball(w, {0, 1, 0}, BodyType::Dynamic, 1);
    w.destroyBody(gone.body);
    ball(w, {0, 1, 0}, BodyType::Dynamic, 2);
    return gone;
}

}  // namespace

TEST_F(PhysicsStaleHandles, AreLoggedOncePerCallAndTouchNothing) {
    PhysicsWorld untouched, poked;
    buildAndDestroyOne(untouched);
    Ball stale = buildAndDestroyOne(poked);

    // Each of these calls would visibly alter the new ball or the world if the stale handle were
    // accepted: it would move it, speed it up, change its mass, freeze it, switch it off or delete
    // it.
    poked.teleport(stale.body, {5, 5, 5}, {}, true);
    poked.setLinearVelocity(stale.body, {0, 10, 0});
    poked.addForce(stale.body, {0, 1000, 0});
    poked.setMass(stale.body, 50);
    poked.setKinematic(stale.body, true);
    poked.setColliderEnabled(stale.collider, false);
    poked.removeCollider(stale.collider);
    EXPECT_TRUE(poked.addCollider(stale.body, ColliderDef::sphere(3)).isNull());
    EXPECT_TRUE(poked.createVehicle(stale.body, VehicleDef{}).isNull());
    poked.destroyBody(stale.body);
    // A length of zero and NaN are both refused and must not advance the world. If one did, the
    // hashes would differ.
    poked.step(0);
    poked.step(NAN);

    // Running both worlds on for a second lets a hidden difference, such as a changed mass or a
    // stored force, grow into a different state before the hashes are compared.
    steps(untouched, 50);
    steps(poked, 50);
    EXPECT_EQ(poked.stateHash(), untouched.stateHash());
    auto lines = log::captured();
    // The calls with a stale handle, `teleport` to `destroyBody`, are 10 and give 10 lines; the
    // two bad steps fail the same check and add one.
    EXPECT_EQ(lines.size(), 11u) << "one line per call, the two bad steps share theirs";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("physics step needs a positive length") !=
                                       std::string::npos;
                            }),
              1);
}

// Explosions -----------------------------------------------------------------------------------

TEST(PhysicsExplosion, DirectionFalloffCutOffAndUpwardsModifier) {
    // The braces in `e` are strength, centre, radius and upwards modifier, in that order.
    struct Row {
        const char* name;
        Explosion e;
        Vec3 point;
        Vec3 expected;
    };
    // The sine and cosine of 45 degrees. With the modifier at 5 the push starts from (0, -5, 0),
    // so toward (5, 0, 0) it goes equally outward and up, 53.0 each for a strength of 75.
    const float s = std::sqrt(0.5f);
    // The strength fades linearly as 1 − distance / radius: 10 m out of 20 leaves half of 100, and
    // (1, 1, -4) is 5 m from its centre, which leaves 75. Radius zero means no fading and no
    // limit, so it must not reach the division. On the centre there is no direction to normalise,
    // and up is used instead.
    const Row rows[] = {
        {"straight out, fading with distance", {100, {}, 20, 0}, {10, 0, 0}, {50, 0, 0}},
        {"any direction", {100, {1, 1, 1}, 20, 0}, {1, 1, -4}, {0, 0, -75}},
        {"zero at the radius", {100, {}, 20, 0}, {20, 0, 0}, {0, 0, 0}},
        {"nothing beyond the radius", {100, {}, 20, 0}, {20.5f, 0, 0}, {0, 0, 0}},
        {"radius zero reaches everything", {100, {}, 0, 0}, {1000, 0, 0}, {100, 0, 0}},
        // Direction from 5 m below the centre; the fall-off still measures 5 m from the centre.
        {"upwards modifier tilts up", {100, {}, 20, 5}, {5, 0, 0}, {75 * s, 75 * s, 0}},
        {"on the centre: straight up", {100, {}, 20, 0}, {0, 0, 0}, {0, 100, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Vec3 got = explosionImpulse(row.e, row.point);
        EXPECT_NEAR(got.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, row.expected.y, 1e-3f);
        EXPECT_NEAR(got.z, row.expected.z, 1e-3f);
    }
}

TEST(PhysicsExplosion, PushesBodiesFromTheirNearestPoint) {
    PhysicsWorld w;
    w.setGravity({});
    // A 2 kg ball 5 m out: nearest point 4 m out, 60 % of 10 N·s.
    BodyDef d;
    d.position = {5, 0, 0};
    d.mass = 2;
    BodyId near = w.createBody(d);
    w.addCollider(near, ColliderDef::sphere(1));
    // `d` is reused, so this body and the plank also weigh 2 kg.
    d.position = {15, 0, 0};
    BodyId far = w.createBody(d);
    w.addCollider(far, ColliderDef::sphere(1));
    // A plank whose nearest point is off its centre: the push also turns it.
    d.position = {0, 0, -3};
    BodyId plank = w.createBody(d);
    w.addCollider(plank, ColliderDef::box({5, 0.5f, 0.5f}));

    Explosion e{10, {0, 0, 0}, 10, 0};
    EXPECT_TRUE(w.addExplosionImpulse(near, e));
    // The nearest point of this ball is 14 m away, beyond the radius of 10, so nothing is applied
    // and the call says so.
    EXPECT_FALSE(w.addExplosionImpulse(far, e));
    // Moving the centre along x puts the plank's nearest point at (4, 0, -2.5), 4 m from its
    // middle. The push there is 10 × (1 − 2.5 / 10) = 7.5 N·s toward -Z.
    e.centre = {4, 0, 0};
    EXPECT_TRUE(w.addExplosionImpulse(plank, e));

    Vec3 v = w.linearVelocity(near);
    // 6 N·s on 2 kg. Measured from the ball's centre instead of its surface, the push would be 5
    // N·s and the speed 2.5 m/s.
    EXPECT_NEAR(v.x, 3.0f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_EQ(w.angularVelocityRadians(near), Vec3{});
    EXPECT_EQ(w.linearVelocity(far), Vec3{});
    EXPECT_LT(w.linearVelocity(plank).z, 0.0f);
    // A push toward -Z at x = +4 has a moment of 4 × 7.5 = 30 about +Y, so the turn must be
    // positive.
    EXPECT_GT(w.angularVelocityRadians(plank).y, 0.0f);
}

// Queries --------------------------------------------------------------------------------------

TEST(PhysicsQueries, RaycastFindsTheClosestColliderThroughItsFilters) {
    PhysicsWorld w;
    w.setGravity({});
    // This world is never stepped, so the crate hangs where it was created and the queries have to
    // see colliders as soon as they are added or switched off. From the top down at x = 0: the
    // trigger's top at 6, the crate's at 2.5, the floor at 0.
    ground(w, {}, 1);
    BodyDef d;
    d.position = {0, 2, 0};
    BodyId crate = w.createBody(d);
    ColliderDef box = ColliderDef::box({0.5f, 0.5f, 0.5f});
    box.userId = 2;
    box.layer = 3;
    w.addCollider(crate, box);
    ColliderDef knob = ColliderDef::sphere(0.5f, {3, 0, 0});
    knob.userId = 3;
    w.addCollider(crate, knob);
    staticBox(w, {0, 5, 0}, {1, 1, 1}, {}, 4, true);
    BodyDef bar;
    bar.type = BodyType::Static;
    bar.position = {0, 1, -10};
    ColliderDef lying = ColliderDef::capsule(0.5f, 3.0f, Axis::X);
    lying.userId = 5;
    w.addCollider(w.createBody(bar), lying);

    // `user` is the user id the ray must find first. For a miss, `y` and `normal` are not looked
    // at.
    struct Row {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        QueryFilter filter;
        uint64_t user;  // 0: no hit
        float y;
        Vec3 normal;
    };
    QueryFilter triggers;
    triggers.includeTriggers = true;
    QueryFilter noLayer3;
    // One bit per layer: clearing bit 3 hides the crate's box, which sits on layer 3, and leaves
    // the other layers visible.
    noLayer3.layerMask = ~(1u << 3);
    QueryFilter notCrate;
    notCrate.ignoreBody = crate;
    QueryFilter refuse2;
    // Returning false makes the ray go on to the next collider; it does not end the search.
    refuse2.accept = [](ColliderId, uint64_t user) { return user != 2; };
    // The capsule lies along x with its caps centred at x = ±1.0, half its length of 3 less the
    // radius. At x = 0.9 the ray meets the straight part, so the height is 1 + 0.5. At x = 1.3 it
    // is 0.3 beyond the cap's centre: the height is 1 + √(0.25 − 0.09) = 1.4 and the normal (0.3,
    // 0.4) / 0.5 = (0.6, 0.8).
    const Row rows[] = {
        {"triggers are skipped", {0, 10, 0}, {0, -2, 0}, {}, 2, 2.5f, {0, 1, 0}},
        {"unless asked for", {0, 10, 0}, {0, -1, 0}, triggers, 4, 6.0f, {0, 1, 0}},
        {"layer mask", {0, 10, 0}, {0, -1, 0}, noLayer3, 1, 0.0f, {0, 1, 0}},
        {"ignored body", {0, 10, 0}, {0, -1, 0}, notCrate, 1, 0.0f, {0, 1, 0}},
        {"caller's filter", {0, 10, 0}, {0, -1, 0}, refuse2, 1, 0.0f, {0, 1, 0}},
        {"second collider of a body", {3, 10, 0}, {0, -1, 0}, {}, 3, 2.5f, {0, 1, 0}},
        {"side of a box", {-5, 2, 0}, {1, 0, 0}, {}, 2, 2.0f, {-1, 0, 0}},
        {"starting inside passes out", {0, 2, 0}, {0, -1, 0}, {}, 1, 0.0f, {0, 1, 0}},
        {"capsule's side", {0.9f, 10, -10}, {0, -1, 0}, {}, 5, 1.5f, {0, 1, 0}},
        {"capsule's cap", {1.3f, 10, -10}, {0, -1, 0}, {}, 5, 1.4f, {0.6f, 0.8f, 0}},
        {"capsule's end", {5, 1, -10}, {-1, 0, 0}, {}, 5, 1.0f, {1, 0, 0}},
        {"miss", {0, 10, 0}, {0, 1, 0}, {}, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto hit = w.raycast(row.origin, row.direction, 50, row.filter);
        // A wrong hit or miss ends the test here, so below the next line `hit` is known to hold a
        // value.
        ASSERT_EQ(hit.has_value(), row.user != 0);
        if (!hit) continue;
        EXPECT_EQ(hit->userId, row.user);
        EXPECT_EQ(w.colliderUserId(hit->collider), row.user);
        EXPECT_NEAR(hit->point.y, row.y, 1e-4f);
        // The distance is in metres even when the direction is not a unit vector: the first row
        // passes {0, -2, 0} and must still report 7.5, not 3.75.
        EXPECT_NEAR(hit->distance, distance(row.origin, hit->point), 1e-4f);
        // A dot product of 1 needs the same direction and unit length together; it also catches a
        // normal that points into the surface.
        EXPECT_NEAR(dot(hit->normal, row.normal), 1.0f, 1e-4f);
    }
    EXPECT_EQ(w.raycast({0, 10, 0}, {0, -1, 0}, 5), std::nullopt) << "out of reach";
    auto crateTop = w.raycast({0, 10, 0}, {0, -1, 0}, 50);
    ASSERT_TRUE(crateTop.has_value());
    // The handle from the hit is enough to switch off the crate's box. The knob on the same body
    // stays on, but it is 3 m to the side of this ray.
    w.setColliderEnabled(crateTop->collider, false);
    auto below = w.raycast({0, 10, 0}, {0, -1, 0}, 50);
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->userId, 1u) << "switched off";
}

TEST(PhysicsQueries, RaysNeverMissLargeBoxes) {
    // Track pieces are long boxes; wheels cast short rays at them from just above.
    PhysicsWorld w;
    ground(w);
    int misses = 0;
    // About 570 rays over nearly the whole length, ending 10 m short of the slab's edges. Each
    // starts 0.3 m up and reaches down to -0.36, so the surface lies well within reach.
    for (float z = -390; z < 390; z += 1.37f) {
        auto hit = w.raycast({0.8f, 0.3f, z}, {0, -1, 0}, 0.66f);
        // A hit at the wrong height counts as a miss as well. A car's wheel would jump on it just
        // the same.
        if (!hit || std::abs(hit->point.y) > 1e-4f) ++misses;
    }
    EXPECT_EQ(misses, 0);
}

TEST(PhysicsQueries, OverlapTestsListEnabledCollidersInHandleOrder) {
    PhysicsWorld w;
    w.setGravity({});
    ground(w, {}, 1);
    Ball a = ball(w, {0, 0.5f, 0}, BodyType::Dynamic, 2);
    ball(w, {1.5f, 0.5f, 0}, BodyType::Dynamic, 3);
    ball(w, {10, 0.5f, 0}, BodyType::Dynamic, 4);
    // Turns handles into user ids without reordering them, so the comparisons below check the
    // order of the result too. The ids rise in the order of creation.
    auto users = [&](const std::vector<ColliderId>& ids) {
        std::vector<uint64_t> out;
        for (ColliderId id : ids) out.push_back(w.colliderUserId(id));
        return out;
    };
    // Both balls are 0.75 m from the query's centre and the floor 0.5 m, all within reach. The
    // ball at x = 10 is far outside.
    EXPECT_EQ(users(w.overlapSphere({0.75f, 0.5f, 0}, 1.0f)), (std::vector<uint64_t>{1, 2, 3}));
    QueryFilter notFloor;
    notFloor.accept = [](ColliderId, uint64_t user) { return user != 1; };
    // The box spans 0.6 to 1.4 in height and 0.4 to each side. It cuts the top of ball 2, which
    // reaches up to 1.0, while ball 3 begins at x = 1.0.
    EXPECT_EQ(users(w.overlapBox({0, 1, 0}, {0.4f, 0.4f, 0.4f}, {}, notFloor)),
              (std::vector<uint64_t>{2}));
    w.setColliderEnabled(a.collider, false);
    EXPECT_EQ(users(w.overlapSphere({0.75f, 0.5f, 0}, 1.0f, notFloor)), (std::vector<uint64_t>{3}));
}

// Meshes ---------------------------------------------------------------------------------------

TEST(PhysicsMeshes, IdenticalMeshesShareOneShapeAndBadDataIsRefused) {
    PhysicsWorld w;
    const std::vector<Vec3> quad = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    const std::vector<uint32_t> twoTriangles = {0, 1, 2, 0, 2, 3};
    auto first = w.createMesh(quad, twoTriangles);
    auto again = w.createMesh(quad, twoTriangles);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(again.ok());
    // Equal vertices and indices give back the same handle, so many copies of one piece cost one
    // shape. Leaving out a triangle below is enough to make it a different mesh.
    EXPECT_EQ(*first, *again);
    auto other = w.createMesh(quad, std::vector<uint32_t>{0, 1, 2});
    ASSERT_TRUE(other.ok());
    EXPECT_NE(*first, *other);

    // Until the log is restored below, only EXPECT is used. A failing ASSERT would return from the
    // test at once and leave stderr off and the capture running for the tests that follow.
    log::setStderr(false);
    log::startCapture();
    // Three kinds of bad data in turn: an index count that is not a multiple of three, an index of
    // 4 where 3 is the last vertex, and a vertex that is not finite.
    EXPECT_FALSE(w.createMesh(quad, std::vector<uint32_t>{0, 1}).ok());
    EXPECT_FALSE(w.createMesh(quad, std::vector<uint32_t>{0, 1, 4}).ok());
    EXPECT_FALSE(
        w.createMesh(std::vector<Vec3>{{0, NAN, 0}, {}, {}}, std::vector<uint32_t>{0, 1, 2}).ok());
    BodyId crate = w.createBody({});
    // The crate's body is dynamic, and a triangle mesh is refused on it; the static bodies further
    // down accept the same mesh. The box after it is refused for its zero half extent.
    EXPECT_TRUE(w.addCollider(crate, ColliderDef::triangleMesh(*first)).isNull());
    EXPECT_TRUE(w.addCollider(crate, ColliderDef::box({0, 1, 1})).isNull());
    // One line for each refusal: three meshes and two colliders.
    EXPECT_EQ(log::captured().size(), 5u);
    log::stopCapture();
    log::setStderr(true);

    // Two copies of the piece at their own poses, one stretched to 20 m along z.
    BodyDef d;
    d.type = BodyType::Static;
    d.position = {0, 1, 0};
    w.addCollider(w.createBody(d), ColliderDef::triangleMesh(*first));
    d.position = {20, 1, 0};
    // The scale belongs to the collider, not to the mesh, so both copies still share one shape.
    // The quad runs from -5 to 5 on z, and doubled it runs from -10 to 10.
    w.addCollider(w.createBody(d), ColliderDef::triangleMesh(*first, {1, 1, 2}));
    // The second ray comes down at z = 8, which lies on the stretched copy only; the checks after
    // the loop show that the plain copy ends before 8 and the stretched one before 12.
    for (Vec3 from : {Vec3{2, 5, 2}, Vec3{22, 5, 8}}) {
        auto hit = w.raycast(from, {0, -1, 0}, 10);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->point.y, 1.0f, 1e-5f);
    }
    EXPECT_FALSE(w.raycast({2, 5, 8}, {0, -1, 0}, 10)) << "the first copy is 10 m long";
    EXPECT_FALSE(w.raycast({22, 5, 12}, {0, -1, 0}, 10));
}

// Vehicles -------------------------------------------------------------------------------------

namespace {

// Wheels 0 and 1 are the front pair and steer, 2 and 3 the rear pair and drive; all four brake.
// The torque is per wheel, so 800 means 1600 N·m in total. The inputs stay in force until they are
// set again, so one call can serve many steps.
void driveCar(PhysicsWorld& w, VehicleId car, float rearTorque, float brake, float steer) {
    for (int i = 0; i < 4; ++i) {
        WheelInput in;
        in.motorTorque = i >= 2 ? rearTorque : 0;
        in.brakeTorque = brake;
        in.steerAngle = i < 2 ? steer : 0;
        w.setWheelInput(car, i, in);
    }
}

// The cosine of the angle between the body's up axis and the vertical: 1 is level, 0.95 a tilt of
// about 18 degrees, 0.999 about 2.6, and negative values are upside down.
float upright(const PhysicsWorld& w, BodyId b) {
    return w.pose(b).rotation.up().y;
}

int groundedWheels(const PhysicsWorld& w, VehicleId v) {
    int n = 0;
    for (int i = 0; i < w.wheelCount(v); ++i) n += w.wheelState(v, i).grounded ? 1 : 0;
    return n;
}

}  // namespace

TEST(PhysicsWheels, ContactPointAndNormalOnFlatAndSlopedGround) {
    const struct {
        const char* name;
        Quat tilt;
    } rows[] = {
        {"flat", {}},
        {"uphill 15 degrees", Quat::angleAxis(-15, Vec3::right())},
        {"sideways 10 degrees", Quat::angleAxis(10, Vec3::forward())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhysicsWorld w;
        ground(w, row.tilt, 77);
        // Position and rotation both follow the tilt, so the car starts square to the slope and at
        // the same height above it in each row.
        auto car = w.spawnVehicle(carPreset(), row.tilt * Vec3{0, 0.62f, 0}, row.tilt, 1);
        driveCar(w, car.vehicle, 0, 3000, 0);
        steps(w, 100);
        Vec3 n = row.tilt.up();
        EXPECT_LT(w.linearVelocity(car.body).length(), 0.1f) << "brakes hold it";
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const WheelState& s = w.wheelState(car.vehicle, i);
            ASSERT_TRUE(s.grounded);
            EXPECT_EQ(s.groundUserId, 77u);
            EXPECT_FALSE(s.groundCollider.isNull());
            EXPECT_NEAR(dot(s.contactNormal, n), 1.0f, 1e-4f);
            // The surface passes through the origin, so the distance of a point from it is its dot
            // product with the normal.
            EXPECT_NEAR(dot(s.contactPoint, n), 0.0f, 1e-3f) << "on the ground's surface";
            EXPECT_NEAR(distance(s.position, s.contactPoint), 0.36f, 5e-3f) << "a radius below";
            EXPECT_GT(s.compression, 0.03f);
            EXPECT_LT(s.compression, 0.1f);
            // A quarter of the weight, reduced by the slope: 2943 N on the flat, about 2843 N at
            // 15 degrees. The wide tolerance allows for the weight shifting to the lower wheels on
            // a slope.
            EXPECT_NEAR(s.load, 1200 * 9.81f * dot(n, Vec3::up()) / 4, 600);
        }
    }
}

TEST(PhysicsWheels, WheelsThatNeverTouchedReportTheRayEndAndTheChassisUp) {
    PhysicsWorld w;
    Quat tilt = Quat::euler(20, 30, 10);
    VehiclePreset preset = carPreset();
    auto car = w.spawnVehicle(preset, {0, 50, 0}, tilt, 1);
    driveCar(w, car.vehicle, 1500, 0, 25);
    // 0.06 s of falling from 50 m, so no ray can reach anything; this world has no ground at all.
    steps(w, 3);
    Pose p = w.pose(car.body);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const WheelSetup& setup = preset.vehicle.wheels[i];
        const WheelState& s = w.wheelState(car.vehicle, i);
        EXPECT_FALSE(s.grounded || s.touchedGround);
        EXPECT_TRUE(s.groundCollider.isNull());
        // The expected values are rebuilt from the body's pose after the last step. The ray starts
        // at the connection point and runs for the rest length plus the radius; the wheel's centre
        // hangs one rest length down, with the spring fully extended.
        Vec3 top = p.position + p.rotation * setup.connectionPoint;
        Vec3 down = p.rotation * setup.direction;
        Vec3 end = top + down * (setup.suspensionRestLength + setup.radius);
        EXPECT_LT(distance(s.contactPoint, end), 1e-3f);
        EXPECT_LT(distance(s.contactNormal, p.rotation.up()), 1e-4f);
        EXPECT_LT(distance(s.position, top + down * setup.suspensionRestLength), 1e-3f);
        // No contact means exactly no load. A small leftover would push on a wheel that hangs in
        // the air.
        EXPECT_EQ(s.load, 0.0f);
        EXPECT_TRUE(finite(s.position) && std::isfinite(s.rotation.w) && std::isfinite(s.rpm) &&
                    std::isfinite(s.forwardSlip) && std::isfinite(s.sidewaysSlip));
    }
    EXPECT_GT(w.wheelState(car.vehicle, 2).rpm, 0.0f) << "a driven wheel spins up in the air";
    EXPECT_EQ(w.wheelState(car.vehicle, 0).rpm, 0.0f);
    // The drawn wheel turns with the steering: its axle points 25 degrees toward the back.
    Vec3 axle = w.wheelState(car.vehicle, 0).rotation * Vec3::right();
    EXPECT_NEAR(dot(axle, p.rotation * Vec3::right()), std::cos(25 * kDegToRad), 1e-3f);
    // The cosine above is the same for steering left and right; this sign tells them apart.
    EXPECT_LT(dot(axle, p.rotation.forward()), 0.0f);
}

TEST(PhysicsWheels, CarAcceleratesWithMotorTorqueAndStopsWithTheBrake) {
    PhysicsWorld w;
    ground(w);
    auto car = w.spawnVehicle(carPreset(), {0, 0.7f, 0}, {}, 1);
    // One second to settle on the springs, so the bounce from the spawn does not disturb the check
    // for steadily rising speed.
    steps(w, 50);
    driveCar(w, car.vehicle, 800, 0, 0);
    float last = 0;
    for (int i = 0; i < 150; ++i) {
        w.step(kDt);
        float v = w.forwardSpeed(car.vehicle);
        ASSERT_GE(v, last - 1e-3f) << "step " << i;
        last = v;
    }
    // 1600 N·m on two 0.36 m wheels pushes 1200 kg at about 3.7 m/s², less rolling resistance.
    EXPECT_GT(last, 9.0f);
    // 3 s at 3.7 m/s² would give 11.1 m/s; rolling resistance takes some of that away.
    EXPECT_LT(last, 11.5f);
    EXPECT_LT(std::abs(w.pose(car.body).position.x), 0.2f) << "runs straight";
    const WheelState& rear = w.wheelState(car.vehicle, 2);
    // Speed over radius is the turning rate in rad/s, times 60 / 2π in turns per minute: 10 m/s
    // would be 27.8 rad/s or 265 rpm.
    EXPECT_NEAR(rear.rpm, last / 0.36f * 60 / (2 * kPi), 2.0f) << "rolls without wheelspin";
    EXPECT_NEAR(rear.forwardSlip, 0.0f, 1e-3f);
    float angle = rear.rotationAngle;
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);

    driveCar(w, car.vehicle, 0, 2500, 0);
    int stoppedAfter = -1;
    for (int i = 0; i < 200 && stoppedAfter < 0; ++i) {
        w.step(kDt);
        if (std::abs(w.forwardSpeed(car.vehicle)) < 0.1f) stoppedAfter = i;
    }
    // The stop has to take between roughly 0.4 and 2.4 s. The lower bound catches brakes that
    // simply set the speed to zero, the upper one brakes that barely hold.
    EXPECT_GT(stoppedAfter, 20);
    EXPECT_LT(stoppedAfter, 120);
    Vec3 where = w.pose(car.body).position;
    steps(w, 50);
    EXPECT_LT(distance(w.pose(car.body).position, where), 0.01f) << "and stays stopped";
}

TEST(PhysicsWheels, DroppedCarLandsOnItsWheelsAndStaysUpright) {
    const struct {
        const char* name;
        float height;
        Quat tilt;
    } rows[] = {
        {"level from 3 m", 3, {}},
        {"rolled and pitched from 3 m", 3, Quat::euler(-10, 40, 15)},
        {"nose down from 8 m", 8, Quat::euler(20, 0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhysicsWorld w;
        ground(w);
        auto car = w.spawnVehicle(carPreset(), {0, row.height, 0}, row.tilt, 1);
        float lowest = 1;
        for (int i = 0; i < 250; ++i) {
            w.step(kDt);
            // The tilt counts only while a wheel touches, since the car starts out tilted on
            // purpose. Had no wheel ever touched, `lowest` would stay 1, which the check for four
            // grounded wheels rules out.
            if (groundedWheels(w, car.vehicle) > 0) lowest = std::min(lowest, upright(w, car.body));
        }
        EXPECT_GT(lowest, 0.9f) << "never tipped";
        EXPECT_EQ(groundedWheels(w, car.vehicle), 4);
        EXPECT_GT(upright(w, car.body), 0.999f);
        EXPECT_LT(w.linearVelocity(car.body).length(), 0.1f);
        EXPECT_GT(w.pose(car.body).position.y, 0.5f) << "on its springs, not its belly";
    }
}

TEST(PhysicsWheels, CarHoldsFiftyMetresASecondOverBumpsWhileSteering) {
    PhysicsWorld w;
    ground(w);
    for (int k = 0; k < 20; ++k) {
        // The boxes are centred on the ground's surface, so half their height, 0.15 m, stands out.
        // Each is turned 7 degrees further than the last, so the left and right wheels seldom meet
        // one at the same moment. The last lies at z = 263.
        staticBox(w, {0, 0, -60.0f + k * 17.0f}, {6, 0.15f, 1.5f},
                  Quat::angleAxis(k * 7.0f, Vec3::up()));
    }
    auto car = w.spawnVehicle(carPreset(), {0, 0.62f, -100}, {}, 1);
    steps(w, 20);
    // The speed is set directly once the car has settled, so it meets the first bump, 40 m ahead,
    // at full speed.
    w.setLinearVelocity(car.body, {0, 0, 50});
    float lowest = 1;
    int fewWheels = 0;
    // 9 s at 50 m/s are 450 m, from z = -100 to about 350. Many more steps would run off the slab,
    // which ends at 400.
    for (int i = 0; i < 450; ++i) {
        float torque = w.forwardSpeed(car.vehicle) < 50 ? 1500.0f : 0.0f;
        // A swing of 2 degrees to either side. The cosine makes the heading follow a sine, which
        // swings evenly about straight ahead, so the car does not drift off to one side.
        driveCar(w, car.vehicle, torque, 0, 2.0f * std::cos(i * kDt * 3));
        w.step(kDt);
        lowest = std::min(lowest, upright(w, car.body));
        if (groundedWheels(w, car.vehicle) < 3) ++fewWheels;
    }
    // Each 15 cm bump may throw the car for a few steps, never over.
    EXPECT_GT(lowest, 0.95f);
    // 90 steps over 20 bumps allow 4 to 5 steps each with fewer than three wheels down.
    EXPECT_LT(fewWheels, 90);
    EXPECT_GT(w.forwardSpeed(car.vehicle), 45.0f);
    EXPECT_GT(w.pose(car.body).position.z, 300.0f) << "cleared every bump";
    EXPECT_EQ(groundedWheels(w, car.vehicle), 4);
}

TEST(PhysicsWheels, CarLandsAJumpOnItsWheels) {
    PhysicsWorld w;
    ground(w);
    // A 15 degree ramp, 12 m long, its lip 3 m up.
    staticBox(w, {0, 1.07f, 0}, {5, 0.5f, 6}, Quat::angleAxis(-15, Vec3::right()));
    // The ramp's height of 1.07 puts the low edge of its top face at 1.07 + 0.5 cos 15° − 6 sin
    // 15° = 0, level with the ground, so the wheels roll onto it without a step.
    auto car = w.spawnVehicle(carPreset(), {0, 0.62f, -40}, {}, 1);
    steps(w, 20);
    w.setLinearVelocity(car.body, {0, 0, 30});
    int airborne = 0, landedFor = 0;
    float lowest = 1, lowestChassis = 10;
    // Copies, not references, because each step overwrites the states in the world. The settling
    // steps above matter here: a wheel that was not grounded in the loop's first pass would be
    // compared with an empty state.
    WheelState lastGrounded[4];
    for (int i = 0; i < 300; ++i) {
        driveCar(w, car.vehicle, w.forwardSpeed(car.vehicle) < 30 ? 1500.0f : 0.0f, 0, 0);
        w.step(kDt);
        for (int k = 0; k < 4; ++k) {
            const WheelState& s = w.wheelState(car.vehicle, k);
            if (s.grounded) {
                lastGrounded[k] = s;
            } else {
                // In the air a wheel reports where it last touched, not where its ray ends.
                EXPECT_EQ(s.contactPoint, lastGrounded[k].contactPoint) << "wheel " << k;
                EXPECT_EQ(s.contactNormal, lastGrounded[k].contactNormal) << "wheel " << k;
                EXPECT_TRUE(s.touchedGround);
            }
        }
        lowest = std::min(lowest, upright(w, car.body));
        int g = groundedWheels(w, car.vehicle);
        if (g == 0) ++airborne;
        // Counts the current unbroken run of steps on four wheels and falls back to 0 whenever a
        // wheel lifts. It cannot start before the jump, so at the end it tells how long the car
        // has been down for good.
        landedFor = airborne > 0 && g == 4 ? landedFor + 1 : 0;
        // The ramp ends before z = 6, so beyond 20 the height is that above flat ground and shows
        // how deep the springs went in on landing.
        if (airborne > 0 && w.pose(car.body).position.z > 20) {
            lowestChassis = std::min(lowestChassis, w.pose(car.body).position.y);
        }
    }
    EXPECT_GT(airborne, 50) << "it flew";
    EXPECT_GT(w.pose(car.body).position.z, 60.0f);
    EXPECT_GT(lowest, 0.95f);
    EXPECT_GT(landedFor, 100) << "and stayed on the ground";
    EXPECT_GT(lowestChassis, 0.3f) << "the springs, not the chassis, took the landing";
}

TEST(PhysicsWheels, FrozenCarStopsWhereItIsAndDrivesOnWhenReleased) {
    PhysicsWorld w;
    ground(w);
    auto car = w.spawnVehicle(carPreset(), {0, 0.62f, 0}, {}, 1);
    driveCar(w, car.vehicle, 1500, 0, 0);
    steps(w, 100);
    w.setKinematic(car.body, true);
    Pose frozen = w.pose(car.body);
    steps(w, 50);
    EXPECT_EQ(w.pose(car.body).position, frozen.position);
    for (int i = 0; i < 4; ++i) {
        // The drive torque is still set while the car is frozen, yet the wheels must stand still;
        // if they kept spinning up, the car would leap off on release.
        EXPECT_EQ(w.wheelState(car.vehicle, i).rpm, 0.0f);
        EXPECT_TRUE(finite(w.wheelState(car.vehicle, i).contactPoint));
    }
    w.setKinematic(car.body, false);
    // No input is sent again: the torque from before the freeze is still in force and has to move
    // the car from rest.
    steps(w, 50);
    EXPECT_GT(w.forwardSpeed(car.vehicle), 2.0f);
    EXPECT_GT(upright(w, car.body), 0.999f);
}

TEST(PhysicsWheels, GroundTakenAwayBetweenStepsDropsTheCar) {
    PhysicsWorld w;
    ground(w);
    BodyDef d;
    d.position = {0, 1, 0};
    d.mass = 5000;
    BodyId pallet = w.createBody(d);
    w.addCollider(pallet, ColliderDef::box({3, 0.5f, 4}));
    // The pallet drops 0.5 m and settles with its top at y = 1, and the car lands on it.
    auto car = w.spawnVehicle(carPreset(), {0, 2.7f, 0}, {}, 1);
    steps(w, 100);
    ASSERT_EQ(groundedWheels(w, car.vehicle), 4);
    EXPECT_EQ(w.colliderBody(w.wheelState(car.vehicle, 0).groundCollider), pallet);
    // The wheels still remember the pallet's collider from the last step, so the next step begins
    // with a handle that has gone stale.
    w.destroyBody(pallet);
    steps(w, 5);
    // 0.1 s of falling is only about 5 cm of the 1 m down to the floor, so no wheel may be
    // touching yet.
    EXPECT_EQ(groundedWheels(w, car.vehicle), 0);
    steps(w, 100);
    EXPECT_EQ(groundedWheels(w, car.vehicle), 4);
    EXPECT_EQ(w.wheelState(car.vehicle, 0).groundUserId, 1u) << "on the floor now";
}

TEST(PhysicsWheels, MotorbikeStaysUpAndHoldsItsLean) {
    PhysicsWorld w;
    ground(w);
    auto bike = w.spawnVehicle(motorbikePreset(), {0, 0.6f, 0}, {}, 1);
    float lowest = 1;
    for (int i = 0; i < 500; ++i) {
        WheelInput front, rear;
        // 2 s of straight running come first to gain speed, then the steering swings 6 degrees to
        // either side. At full swing a bike without help would tip over.
        front.steerAngle = i > 100 ? 6.0f * std::sin(i * kDt) : 0.0f;
        rear.motorTorque = w.forwardSpeed(bike.vehicle) < 20 ? 400.0f : 0.0f;
        w.setWheelInput(bike.vehicle, 0, front);
        w.setWheelInput(bike.vehicle, 1, rear);
        w.step(kDt);
        lowest = std::min(lowest, upright(w, bike.body));
    }
    EXPECT_GT(lowest, 0.99f);
    EXPECT_GT(w.forwardSpeed(bike.vehicle), 15.0f);
    EXPECT_EQ(groundedWheels(w, bike.vehicle), 2);

    w.setLean(bike.vehicle, 15);
    steps(w, 100);
    Pose p = w.pose(bike.body);
    // Up cross forward gives the horizontal direction to the bike's right, whatever its heading or
    // pitch. The sine of the lean is how far the bike's up axis points that way, so a positive
    // angle leans right.
    Vec3 levelRight = cross(Vec3::up(), p.rotation.forward()).normalized();
    float lean = std::asin(dot(p.rotation.up(), levelRight)) * kRadToDeg;
    EXPECT_NEAR(lean, 15.0f, 1.5f);
}

TEST(PhysicsWheels, RefusesWheelsItCannotSimulate) {
    PhysicsWorld w;
    BodyId b = w.createBody({});
    VehicleDef def;
    log::setStderr(false);
    log::startCapture();
    EXPECT_TRUE(w.createVehicle(b, def).isNull()) << "no wheels";
    def.wheels.push_back({});
    def.wheels[0].radius = 0;
    EXPECT_TRUE(w.createVehicle(b, def).isNull());
    // Starting again from the defaults leaves each case with a single fault, so a refusal cannot
    // come from the one before.
    def.wheels[0] = {};
    def.wheels[0].axle = {0, -1, 0};
    EXPECT_TRUE(w.createVehicle(b, def).isNull()) << "axle along the suspension";
    def.wheels[0] = {};
    // The bar joins wheels 0 and 1, but only wheel 0 exists. The count of four log lines below
    // shows that each refusal was reported once.
    def.antiRollBars = {{0, 1, 100}};
    EXPECT_TRUE(w.createVehicle(b, def).isNull()) << "bar to a missing wheel";
    EXPECT_EQ(log::captured().size(), 4u);
    log::stopCapture();
    log::setStderr(true);
}

// Determinism ----------------------------------------------------------------------------------

namespace {

// Builds everything anew and derives the inputs from the step index alone, not from a clock, so
// two runs with the same throttle get exactly the same calls. The course brings in bumps,
// triggers, a vehicle, a loose ball and an explosion, to bring many parts of the world into the
// hash.
uint64_t scriptedRun(float throttle) {
    PhysicsWorld w;
    ground(w);
    for (int k = 0; k < 12; ++k) {
        staticBox(w, {0, 0, 20.0f + k * 15.0f}, {6, 0.12f, 1.2f},
                  Quat::angleAxis(k * 11.0f, Vec3::up()));
        staticBox(w, {3, 1, 25.0f + k * 15.0f}, {1, 1, 1}, {}, 100 + k, true);
    }
    auto car = w.spawnVehicle(carPreset(), {0, 0.7f, 0}, {}, 1);
    Ball crate = ball(w, {2, 0.5f, 60}, BodyType::Dynamic, 2);
    for (int i = 0; i < 1000; ++i) {
        float t = i * kDt;
        // The drive falls from 1400 to 300 N·m after 12 s. The brake comes on for the last 100 of
        // every 400 steps, so 2 s out of 8, and the steering swings 8 degrees to either side.
        driveCar(w, car.vehicle, throttle * (t < 12 ? 1400.0f : 300.0f),
                 (i / 100) % 4 == 3 ? 800.0f : 0.0f, 8.0f * std::sin(t * 0.7f));
        if (i == 400) w.addExplosionImpulse(crate.body, {200, {0, 0, 60}, 10, 2});
        w.step(kDt);
    }
    return w.stateHash();
}

}  // namespace

TEST(PhysicsDeterminism, SameInputsGiveTheSameStateHash) {
    uint64_t first = scriptedRun(1.0f);
    // Equality is exact, so a single different bit in the hashed state after 1000 steps fails the
    // test. Iterating in an order that depends on addresses, or reading an unset value, could be
    // enough.
    EXPECT_EQ(first, scriptedRun(1.0f));
    // 1398.6 instead of 1400 N·m. Without this check a hash that ignored the state would pass the
    // one above.
    EXPECT_NE(first, scriptedRun(0.999f)) << "the hash sees a small change of input";
}

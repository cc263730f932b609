// The physics components in real scenes, stepped by the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Appends "enter <tag of other>" and "stay <tag of other>" for every trigger hook it gets.
class TriggerLog : public Component {
  public:
    std::vector<std::string> lines;
    // Switches this collider off when it sees its first enter.
    Collider* switchOffOnEnter = nullptr;

  protected:
    // The line is logged before the switch-off, so the enter that triggers it stays in the log.
    // The tag is that of the object holding the touched collider, not of the body above it.
    void onTriggerEnter(Collider& other) override {
        lines.push_back("enter " + other.gameObject().tag());
        if (switchOffOnEnter) switchOffOnEnter->setEnabled(false);
    }
    void onTriggerStay(Collider& other) override {
        lines.push_back("stay " + other.gameObject().tag());
    }
};

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class PhysicsComponents : public testing_support::EngineTest {
  protected:
    // Looked up at each call because loading a scene again replaces the active one; world() and
    // the step count follow it.
    Scene& scene() { return SceneManager::activeScene(); }
    physics::PhysicsWorld& world() { return scene().system<PhysicsSystem>().world(); }
    uint64_t stepCount() { return world().stepCount(); }
    // Runs frames until `n` more physics steps have been taken.
    void steps(int n) {
        // Waits on the step counter rather than counting frames, so rounding in the frame times
        // cannot cost a test a step.
        uint64_t end = stepCount() + static_cast<uint64_t>(n);
        while (stepCount() < end) Runtime::frame(Time::kFixedDeltaTime);
    }

    // No Rigidbody is added, so the collider is static unless a test puts it under a body. `at` is
    // the centre and `size` the full edges: a ground box at y = -1 with height 2 has its top at y
    // = 0.
    GameObject& box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
        GameObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }

    // A ball body tagged "Player" whose collider sits on a child tagged "PlayerCollider".
    GameObject& player(Vec3 at, Vec3 velocity = {}) {
        GameObject& root = scene().createObject("player");
        root.setTag("Player");
        root.transform().setPosition(at);
        auto& rb = root.addComponent<Rigidbody>();
        rb.setVelocity(velocity);
        GameObject& col = scene().createObject("chassis", &root);
        col.setTag("PlayerCollider");
        col.addComponent<SphereCollider>().radius = 0.5f;
        return root;
    }

    // A component car: body, chassis box and four wheels, tuned like the world's car preset.
    GameObject& car(Vec3 at) {
        physics::VehiclePreset preset = physics::carPreset();
        GameObject& root = scene().createObject("car");
        root.transform().setPosition(at);
        auto& rb = root.addComponent<Rigidbody>();
        rb.setMass(preset.body.mass);
        rb.setCenterOfMass(preset.body.centerOfMass);
        rb.setDrag(preset.body.linearDamping);
        rb.setAngularDrag(preset.body.angularDamping);
        rb.allowSleep = false;
        rb.setVehicleTuning(preset.vehicle.tuning);
        auto& chassis = root.addComponent<BoxCollider>();
        // The preset holds half extents, the collider full edges.
        chassis.size = preset.chassis.halfExtents * 2;
        chassis.center = preset.chassis.position;
        // The names follow the preset's wheel order, front pair at 0 and 1, rear pair at 2 and 3.
        // The driving tests steer and drive by these indices, so they also need wheels() to keep
        // the order of creation.
        const char* names[] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            const physics::WheelSetup& s = preset.vehicle.wheels[i];
            GameObject& w = scene().createObject(names[i], &root);
            w.transform().setLocalPosition(s.connectionPoint);
            w.addComponent<WheelCollider>().setSetup(s);
        }
        return root;
    }

    std::vector<WheelCollider*> wheels(GameObject& car) {
        return car.getComponentsInChildren<WheelCollider>();
    }

    // The scene is registered with an empty builder; each test fills it itself, and loading "Test"
    // again gives an empty scene for the next case.
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::registerScene("Test", 0, [](Scene&) {});
        Runtime::loadSceneNow("Test");
    }
};

}  // namespace

TEST_F(PhysicsComponents, TriggerEntersThenStaysOnBothSidesWithTheirTags) {
    TriggerLog *gate, *gateBody, *playerCollider, *playerBody;
    {
        Runtime::BuildScope build;
        // The gate's trigger sits on a child of a frozen body, so the body's object hears too.
        GameObject& post = scene().createObject("post");
        post.setTag("Post");
        post.addComponent<Rigidbody>().setKinematic(true);
        gateBody = &post.addComponent<TriggerLog>();
        GameObject& g = box("gate", {5, 0, 0}, {1, 4, 4}, true);
        g.setTag("Checkpoint");
        g.transform().setParent(&post.transform());
        gate = &g.addComponent<TriggerLog>();
        GameObject& p = player({0, 0, 0}, {10, 0, 0});
        playerBody = &p.addComponent<TriggerLog>();
        playerCollider = &p.transform().child(0)->gameObject().addComponent<TriggerLog>();
    }
    world().setGravity({});
    steps(100);  // 0.2 m a step: through the 2 m gate (and the ball's 1 m) in about ten steps
    auto enterThenStays = [](const std::vector<std::string>& lines, const std::string& tag) {
        // The length of `lines` sets the length of the expected list, and the rest is filled with
        // stays. At least the one enter is kept, so an empty log does not pass as equal to an
        // empty list.
        std::vector<std::string> expected{"enter " + tag};
        expected.resize(std::max<size_t>(lines.size(), 1), "stay " + tag);
        EXPECT_EQ(lines, expected);
        // The gate spans x = 4.5 to 5.5 and the ball's radius is 0.5, so they overlap while its
        // centre goes from 4 to 6: 2 m at 0.2 m a step is ten steps. The range leaves room for the
        // steps at either edge.
        EXPECT_GE(lines.size(), 9u);
        EXPECT_LE(lines.size(), 13u);
    };
    enterThenStays(gate->lines, "PlayerCollider");
    EXPECT_EQ(gateBody->lines, gate->lines);
    enterThenStays(playerCollider->lines, "Checkpoint");
    EXPECT_TRUE(playerBody->lines.empty()) << "the other side's body object is not told";
}

TEST_F(PhysicsComponents, CollidersThatAreOffTriggerNothing) {
    enum Case { Disabled, Hidden, SwitchedOffByEarlierHandler };
    for (Case c : {Disabled, Hidden, SwitchedOffByEarlierHandler}) {
        SCOPED_TRACE(c);
        TriggerLog *first, *second;
        GameObject* ball;
        {
            Runtime::BuildScope build;
            // Two triggers the ball reaches in the same step; the first made reports first.
            first = &box("first", {3, 0, 0}, {1, 4, 4}, true).addComponent<TriggerLog>();
            second = &box("second", {3, 0, 0}, {1, 4, 4}, true).addComponent<TriggerLog>();
            ball = &player({0, 0, 0}, {10, 0, 0});
        }
        world().setGravity({});
        GameObject& col = ball->transform().child(0)->gameObject();
        if (c == Disabled) col.getComponent<Collider>()->setEnabled(false);
        if (c == Hidden) col.setActive(false);
        // The first trigger's handler turns off the ball's collider in the middle of the reports
        // for that step. The second trigger's report is still to come and must be dropped.
        if (c == SwitchedOffByEarlierHandler)
            first->switchOffOnEnter = col.getComponent<Collider>();
        // Twenty steps carry the ball 4 m; it touches the triggers once its centre passes x = 2,
        // after about ten.
        steps(20);
        if (c == SwitchedOffByEarlierHandler) {
            EXPECT_EQ(first->lines, std::vector<std::string>{"enter PlayerCollider"});
        } else {
            EXPECT_TRUE(first->lines.empty());
        }
        EXPECT_TRUE(second->lines.empty());
        // Clears the scene for the next case; the objects and the pointers to them are made anew
        // in each round.
        Runtime::loadSceneNow("Test");
    }
}

TEST_F(PhysicsComponents, HiddenBodyIsFrozenAndOutOfReachUntilShown) {
    GameObject* ball;
    {
        Runtime::BuildScope build;
        ball = &player({0, 5, 0});
    }
    steps(10);
    EXPECT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}));
    float y = ball->transform().position().y;
    ball->setActive(false);
    steps(10);
    EXPECT_EQ(ball->transform().position().y, y);
    EXPECT_FALSE(Physics::raycast({0, 20, 0}, {0, -1, 0}));
    ball->setActive(true);
    steps(10);
    // Ten steps from rest are 0.2 s, a fall of about 0.2 m, so 0.1 m is passed whether or not the
    // old speed was kept.
    EXPECT_LT(ball->transform().position().y, y - 0.1f) << "falls again";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &ball->transform().child(0)->gameObject());
    EXPECT_EQ(hit.rigidbody, ball->getComponent<Rigidbody>());
}

TEST_F(PhysicsComponents, KinematicBodyIsFrozenAndFollowsItsTransform) {
    GameObject* ball;
    {
        Runtime::BuildScope build;
        ball = &player({0, 10, 0});
    }
    auto& rb = *ball->getComponent<Rigidbody>();
    steps(20);
    rb.setKinematic(true);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_EQ(rb.velocity(), Vec3{});
    Vec3 frozen = ball->transform().position();
    // Neither call has an effect while the body is kinematic; the position is compared exactly
    // after 20 more steps.
    rb.addForce({0, 1e5f, 0});
    rb.setVelocity({5, 0, 0});
    steps(20);
    EXPECT_EQ(ball->transform().position(), frozen);

    ball->transform().setPosition({30, 2, 0});
    steps(1);
    // One step is enough to carry the transform's new place into the physics world, and raycasts
    // find it there as well.
    EXPECT_EQ(world().pose(rb.bodyId()).position, (Vec3{30, 2, 0}));
    EXPECT_TRUE(Physics::raycast({30, 10, 0}, {0, -1, 0}));

    rb.setKinematic(false);
    steps(10);
    EXPECT_LT(ball->transform().position().y, 1.9f) << "falls once released";
}

TEST_F(PhysicsComponents, TransformsMovedByGameCodeTeleportTheirBodies) {
    GameObject *ball, *wall;
    {
        Runtime::BuildScope build;
        ball = &player({0, 0, 0}, {4, 0, 0});
        wall = &box("wall", {0, 0, 50}, {4, 4, 1});
    }
    world().setGravity({});
    auto& rb = *ball->getComponent<Rigidbody>();
    // With drag the spin would decay over the steps, and the close check on the kept value of 2
    // could not hold.
    rb.setAngularDrag(0);
    rb.setAngularVelocity({0, 2, 0});
    steps(5);
    ball->transform().setPosition({-20, 3, 0});
    wall->transform().setPosition({100, 0, 0});
    steps(1);
    // Teleported, then moved on by one step at the velocity it kept.
    EXPECT_NEAR(ball->transform().position().x, -20 + 4 * Time::kFixedDeltaTime, 1e-4f);
    EXPECT_NEAR(ball->transform().position().y, 3, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 4, 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().y, 2, 1e-3f) << "the spin is kept too";
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({100, 10, 0}, {0, -1, 0}, hit)) << "static colliders follow";
    EXPECT_EQ(&hit.collider->gameObject(), wall);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The wall's old place must be empty: the move takes the collider along and leaves no copy.
    EXPECT_FALSE(Physics::raycast({0, 10, 50}, {0, -1, 0}));
}

TEST_F(PhysicsComponents, ForcesAndExplosionThroughTheRigidbody) {
    GameObject *near, *far, *frozen;
    {
        Runtime::BuildScope build;
        near = &player({3, 0, 0});
        far = &player({0, 0, 30});
        frozen = &player({-3, 0, 0});
    }
    world().setGravity({});
    frozen->getComponent<Rigidbody>()->setKinematic(true);
    for (GameObject* o : {near, far, frozen})
        o->getComponent<Rigidbody>()->addExplosionForce(100, {0, 0, 0}, 20, 0);
    // Nearest point 2.5 m out: 100 × (1 − 2.5 / 20) N·s on 1 kg.
    Vec3 v = near->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 87.5f, 0.01f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_EQ(far->getComponent<Rigidbody>()->velocity(), Vec3{}) << "out of reach";
    EXPECT_EQ(frozen->getComponent<Rigidbody>()->velocity(), Vec3{}) << "kinematic";

    auto& rb = *far->getComponent<Rigidbody>();
    rb.setMass(2);
    rb.addExplosionForce(100, {0, 0, 25}, 20, 5);
    EXPECT_GT(rb.velocity().y, 0.5f * rb.velocity().z) << "the upward modifier lifts it";
    Vec3 before = rb.velocity();
    // A velocity change ignores mass and an impulse is divided by it: 1 + 2 / 2 = 2 m/s, applied
    // at once with no step between.
    rb.addForce({1, 0, 0}, ForceMode::VelocityChange);
    rb.addForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().x - before.x, 2.0f, 1e-4f);
    // A plain force waits for the next step and acts for its length: 100 N / 2 kg x 0.02 s = 1
    // m/s.
    rb.addForce({0, 0, 100});  // newtons over the next step
    steps(1);
    EXPECT_NEAR(rb.velocity().z - before.z, 100 / 2.0f * Time::kFixedDeltaTime, 1e-3f);
}

TEST_F(PhysicsComponents, WheelsReportTheirContactAndNeverLeaveNumbersUndefined) {
    GameObject *ground, *c, *flying;
    {
        Runtime::BuildScope build;
        ground = &box("ground", {0, -1, 0}, {200, 2, 200});
        c = &car({0, 0.7f, 0});
        // From 60 m it falls about 20 m in the 100 steps, so its wheels stay clear of the ground
        // throughout.
        flying = &car({50, 60, 0});
    }
    for (WheelCollider* w : wheels(*c)) w->brakeTorque = 3000;
    steps(100);
    ASSERT_EQ(wheels(*c).size(), 4u);
    for (WheelCollider* w : wheels(*c)) {
        SCOPED_TRACE(w->gameObject().name());
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_EQ(&hit.collider->gameObject(), ground);
        // A quarter of the weight of 1200 kg is 2943 N. The wide margin allows for front and rear
        // wheels carrying different shares.
        EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 600);
        Vec3 pos;
        Quat rot;
        w->getWorldPose(pos, rot);
        EXPECT_NEAR(pos.y - hit.point.y, w->radius, 5e-3f);
        EXPECT_GT(w->compression(), 0.0f);
    }
    for (WheelCollider* w : wheels(*flying)) {
        // With no contact the call returns false but still leaves the hit readable: its numbers
        // must be finite and its collider null.
        WheelHit hit;
        EXPECT_FALSE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider, nullptr);
        EXPECT_TRUE(finite(hit.point) && finite(hit.normal) && std::isfinite(hit.forwardSlip) &&
                    std::isfinite(hit.sidewaysSlip));
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << "the body's up";
    }
    // A hidden wheel leaves the vehicle; shown again it carries its corner once more.
    WheelCollider* fl = wheels(*c)[0];
    fl->gameObject().setActive(false);
    // The wheel is gone at once, with no step taken; after it is shown again, one step is run to
    // find the contact.
    EXPECT_FALSE(fl->isGrounded());
    EXPECT_EQ(world().wheelCount(c->getComponent<Rigidbody>()->vehicleId()), 3);
    fl->gameObject().setActive(true);
    steps(1);
    EXPECT_TRUE(fl->isGrounded());
}

TEST_F(PhysicsComponents, DrivenThroughTheWheelsTheCarMovesAndSteers) {
    {
        Runtime::BuildScope build;
        box("ground", {0, -1, 0}, {400, 2, 400});
        car({0, 0.7f, 0});
    }
    GameObject& c = *scene().findByName("car");
    auto w = wheels(c);
    // Lets the car settle on its suspension before it is driven.
    steps(20);
    // Rear wheels drive and front wheels steer. The values are set once and stay in force for all
    // 150 steps.
    for (int i : {2, 3}) w[i]->motorTorque = 800;
    for (int i : {0, 1}) w[i]->steerAngle = 10;
    steps(150);
    Rigidbody& rb = *c.getComponent<Rigidbody>();
    EXPECT_GT(rb.forwardSpeed(), 8.0f);
    EXPECT_GT(c.transform().position().x, 2.0f) << "positive steering turns right (+X)";
    EXPECT_GT(w[2]->rpm(), 100.0f);
    // An up vector with y above 0.99 leans less than about 8 degrees.
    EXPECT_GT(c.transform().up().y, 0.99f);
}

TEST_F(PhysicsComponents, MeshCollidersAreStaticOnly) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->positions = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
    // Both triangles are wound so that their normals point up, towards the rays.
    mesh->indices = {0, 2, 1, 1, 2, 3};
    MeshCollider *onGround, *onBody;
    {
        Runtime::BuildScope build;
        GameObject& piece = scene().createObject("piece");
        piece.transform().setPosition({0, 2, 0});
        piece.transform().setLocalScale({2, 1, 2});
        onGround = &piece.addComponent<MeshCollider>();
        onGround->mesh = mesh;
        GameObject& crate = scene().createObject("crate");
        crate.transform().setPosition({50, 0, 0});
        crate.addComponent<Rigidbody>();
        onBody = &crate.addComponent<MeshCollider>();
        onBody->mesh = mesh;
    }
    RaycastHit hit;
    // The sheet reaches 5 m from its centre unscaled and 10 m with the scale of 2, so a ray at 8
    // hits only if the scale is applied.
    ASSERT_TRUE(Physics::raycast({8, 10, 8}, {0, -1, 0}, hit)) << "scaled with its object";
    EXPECT_NEAR(hit.point.y, 2, 1e-4f);
    EXPECT_EQ(hit.collider, onGround);
    // A null id means that no collider was made in the world for it; the log line names the object
    // concerned.
    EXPECT_TRUE(onBody->colliderId().isNull());
    EXPECT_TRUE(log::capturedLine(
        "physics: the mesh collider of crate cannot move with a body; it was left out"));
}

namespace {

// Drives a component car along a recorded input and hashes the world after each run.
class PhysicsComponentsDeterminism : public PhysicsComponents {
  protected:
    uint64_t run(float steerScale) {
        // A fresh scene, built in the same order each time, leaves the steering scale as the one
        // difference between runs.
        Runtime::loadSceneNow("Test");
        {
            Runtime::BuildScope build;
            box("ground", {0, -1, 0}, {400, 2, 400});
            box("bump", {0, 0, 20}, {6, 0.3f, 1});
            player({3, 4, 10});
            car({0, 0.7f, 0});
        }
        GameObject& c = *scene().findByName("car");
        auto w = wheels(c);
        for (int i = 0; i < 300; ++i) {
            // The input depends on the step number and the scale alone. In each 100 steps the rear
            // wheels drive for 70, then the car coasts for 10 and brakes for 20, while the
            // steering swings between -8 and 8 about once in 126 steps.
            for (int k : {2, 3}) w[k]->motorTorque = i % 100 < 70 ? 900.0f : 0.0f;
            for (int k : {0, 1}) w[k]->steerAngle = steerScale * 8 * std::sin(i * 0.05f);
            for (int k = 0; k < 4; ++k) w[k]->brakeTorque = i % 100 >= 80 ? 2000.0f : 0.0f;
            steps(1);
        }
        return world().stateHash();
    }
};

}  // namespace

TEST_F(PhysicsComponentsDeterminism, SameRecordedInputGivesTheSameHash) {
    uint64_t a = run(1);
    uint64_t b = run(1);
    EXPECT_EQ(a, b);
    // A change of 1 % moves the largest steering angle from 8 to 8.08, which is enough to change
    // the hash.
    EXPECT_NE(a, run(1.01f)) << "and the hash does see the input";
}

// The driving packages in real scenes: templates instantiated on a track, stepped by the frame
// loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/follow.h"
#include "platform/vehicles/mobile_controls.h"
#include "platform/vehicles/tween.h"
#include "platform/vehicles/vehicle_templates.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Each test starts in an empty scene named Track and builds its own ground, cars and props. Input
// comes from a scripted source, and time moves on as the test runs frames.
class Vehicles : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::setSource(&keys);
        Runtime::setInputHook([](float dt) { Input::beginFrame(dt); });
        SceneManager::registerScene("Track", 0, [](Scene&) {});
        Runtime::loadSceneNow("Track");
    }

    Scene& scene() { return SceneManager::activeScene(); }
    physics::PhysicsWorld& world() { return scene().system<PhysicsSystem>().world(); }
    // Runs `seconds` of game time in 0.02 s frames: one physics step each.
    void drive(float seconds) {
        // The target is a step count, not a sum of float times, so it does not drift. Rounding
        // matters because 0.02 has no exact float: a quotient just under 50 would otherwise be cut
        // to 49 steps.
        uint64_t end = world().stepCount() + static_cast<uint64_t>(std::lround(seconds / 0.02f));
        while (world().stepCount() < end) Runtime::frame(Time::kFixedDeltaTime);
    }

    GameObject& staticBox(const std::string& name, Vec3 at, Vec3 size, Quat rotation = {}) {
        Runtime::BuildScope build;  // the size must be set before the collider is made
        GameObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.transform().setRotation(rotation);
        o.addComponent<BoxCollider>().size = size;
        return o;
    }
    // A box 2 m high centred at y = -1 has its top face at y = 0, the ground level the other
    // heights here count from.
    void flatTrack() { staticBox("Ground", {0, -1, 0}, {3000, 2, 3000}); }

    CarController& spawnCar(Vec3 at = {0, 1, 0}, Quat heading = {}) {
        GameObject& car = instantiate(carTemplate(), at, heading);
        auto* c = car.getComponent<CarController>();
        // With device reading off, the input a test writes to the car stays in force instead of
        // being replaced by the keyboard or on-screen buttons.
        c->readDevices = false;
        return *c;
    }

    ScriptedInputSource keys;
};

// The height of the car's up vector is the cosine of its tilt: 1 on level wheels, 0 on its side,
// negative on its roof. A bound of 0.95 allows about 18 degrees.
float uprightness(const CarController& car) {
    return car.transform().up().y;
}

}  // namespace

TEST_F(Vehicles, CarAcceleratesBrakesReversesAndSteersOnAFlatTrack) {
    flatTrack();
    CarController& car = spawnCar();
    drive(1);  // settle on the springs
    EXPECT_EQ(car.groundedWheels(), 4);

    car.input.throttle = 1;
    drive(4);
    EXPECT_GT(car.speed(), 60.0f) << "km/h after four seconds";
    EXPECT_EQ(car.brakeInput(), 0.0f);
    EXPECT_GT(car.transform().position().z, 30.0f);
    EXPECT_LT(std::abs(car.transform().position().x), 0.5f) << "straight ahead";
    EXPECT_GT(car.engineRpm(), CarController::kIdleRpm);
    EXPECT_GE(car.gear(), 2);

    car.input.steer = 1;
    float yawBefore = car.transform().eulerAngles().y;
    drive(2);
    // Adding 360 before the remainder keeps the turn positive across the wrap: from 350 to 20
    // degrees gives -330 + 360 = 30. A slight turn to the left would show up as a large value,
    // which the upper bound of 330 is there to catch.
    float turned = std::fmod(car.transform().eulerAngles().y - yawBefore + 360, 360.0f);
    EXPECT_GT(turned, 45.0f) << "turns right";
    EXPECT_LT(turned, 330.0f);
    EXPECT_GT(uprightness(car), 0.95f);
    EXPECT_GT(car.speed(), 30.0f);

    car.input = {};
    car.input.brake = 1;
    float stoppedAfter = -1;
    for (int i = 0; i < 300 && stoppedAfter < 0; ++i) {
        drive(0.02f);
        // Near standstill the same pedal changes over to reverse and the reported brake drops to
        // 0, so full braking is only demanded while the car is clearly rolling.
        if (car.forwardSpeed() > 4) {
            EXPECT_EQ(car.brakeInput(), 1.0f);
        }
        if (car.forwardSpeed() < 1) stoppedAfter = i * 0.02f;
    }
    EXPECT_GT(stoppedAfter, 0.3f);
    EXPECT_LT(stoppedAfter, 4.0f) << "seconds to stop";
    drive(2);
    EXPECT_LT(car.forwardSpeed(), -5.0f) << "the held brake backs up once stopped";
    EXPECT_EQ(car.brakeInput(), 0.0f) << "backing up is not braking";
    EXPECT_EQ(car.gear(), -1);

    EXPECT_GT(uprightness(car), 0.95f);
}

TEST_F(Vehicles, ResettingCutsTheThrottleAndAResetPutsTheCarBack) {
    flatTrack();
    CarController& car = spawnCar();
    car.input.throttle = 1;
    drive(3);
    ASSERT_GT(car.speed(), 40.0f);

    // What the race's reset does: flag up, linear velocity cleared, car put on the reset point.
    CarController::isResetting = true;
    car.body()->setVelocity({});
    car.transform().setPosition({20, 0.8f, 5});
    car.transform().setRotation(Quat::euler(0, 90, 0));
    drive(0.1f);
    // The throttle is still held at 1 in the car's input, so this shows that the flag overrides
    // the driver: full brake and no motor torque.
    EXPECT_EQ(car.brakeInput(), 1.0f);
    EXPECT_EQ(car.rearLeft->motorTorque, 0.0f);
    EXPECT_GT(car.rearLeft->brakeTorque, 0.0f);
    EXPECT_LT(distance(car.transform().position(), {20, 0.8f, 5}), 0.5f);
    CarController::isResetting = false;
    drive(1);
    EXPECT_LT(distance(car.transform().position(), {20, 0.8f, 5}), 8.0f);
    EXPECT_GT(car.transform().forward().x, 0.99f) << "facing the reset point's way";
    EXPECT_GT(car.speed(), 5.0f) << "and drives off again once the flag is down";
}

TEST_F(Vehicles, ThePlayersCarReadsTheKeyboardAndTheOnScreenButtons) {
    flatTrack();
    CarController& car = spawnCar();
    car.readDevices = true;
    keys.hold(Key::W);
    drive(1);
    EXPECT_EQ(car.throttleInput(), 1.0f);
    keys.release(Key::W);
    drive(0.5f);  // the keyboard axis takes a third of a second to centre
    EXPECT_EQ(car.throttleInput(), 0.0f);

    GameObject& hud = scene().createObject("Controls");
    GameObject& pedal = scene().createObject("Accelerate", &hud);
    auto& button = pedal.addComponent<ui::Button>();
    auto& controls = hud.addComponent<MobileControls>();
    controls.accelerate = &pedal;
    button.setHeld(true);
    drive(0.1f);
    EXPECT_EQ(car.throttleInput(), 1.0f);
    controls.setEnabled(false);
    drive(0.1f);
    EXPECT_EQ(car.throttleInput(), 0.0f) << "a disabled button set feeds nothing";
    car.readDevices = false;
    controls.setEnabled(true);
    drive(0.1f);
    EXPECT_EQ(car.throttleInput(), 0.0f) << "only a car that reads the devices";
}

TEST_F(Vehicles, PresetsDifferMeasurably) {
    struct Measure {
        float speedAfter3s = 0, topSpeed = 0, stopDistance = 0, rearSlide = 0, mass = 0;
    };
    std::vector<Measure> m(kDrivingPresetCount);
    for (int p = 0; p < kDrivingPresetCount; ++p) {
        SCOPED_TRACE(drivingPreset(p).name);
        // Reloading drops the previous car and ground, so each preset is measured on an empty
        // track.
        Runtime::loadSceneNow("Track");
        flatTrack();
        // The preset is a static setting, chosen before the car is spawned so that the car starts
        // with it.
        CarController::behaviorPreset = p;
        CarController& car = spawnCar();
        drive(0.5f);
        car.input.throttle = 1;
        drive(3);
        m[p].speedAfter3s = car.speed();
        drive(12);
        m[p].topSpeed = car.speed();
        m[p].mass = car.body()->mass();
        // Full lock at speed, then the brake to a stop.
        car.input.steer = 1;
        // Fifty steps make one second at full lock. The largest absolute slip is kept, because the
        // sign only tells which way the tail slides and the value changes from step to step.
        for (int i = 0; i < 50; ++i) {
            drive(0.02f);
            WheelHit hit;
            car.rearLeft->getGroundHit(hit);
            m[p].rearSlide = std::max(m[p].rearSlide, std::abs(hit.sidewaysSlip));
        }
        car.input = {};
        car.input.brake = 1;
        Vec3 from = car.transform().position();
        for (int i = 0; i < 500 && car.forwardSpeed() > 1; ++i) drive(0.02f);
        m[p].stopDistance = distance(from, car.transform().position());
        EXPECT_GT(uprightness(car), 0.9f) << "hard cornering and braking never roll it";
        EXPECT_EQ(car.activePreset(), p);
        EXPECT_NEAR(m[p].topSpeed, drivingPreset(p).topSpeed, 12.0f);
    }
    std::set<int> speeds;
    // Speeds are cut to whole km/h before they are compared, so the set is full only if no two
    // presets share the same whole number: 61.2 and 61.8 would count as equal.
    for (const Measure& x : m) speeds.insert(static_cast<int>(x.speedAfter3s));
    EXPECT_EQ(speeds.size(), static_cast<size_t>(kDrivingPresetCount))
        << "each accelerates its way";
    // The indices tie these checks to the order of the preset table: 1 is Grip, 2 Drift, 3 Arcade
    // and 4 Heavy. Reordering the table breaks them.
    EXPECT_GT(m[3].topSpeed, m[4].topSpeed + 30) << "Arcade is faster than Heavy";
    EXPECT_GT(m[4].mass, 1.5f * m[0].mass);
    EXPECT_GT(m[4].stopDistance, m[1].stopDistance) << "Heavy stops later than Grip";
    EXPECT_GT(m[2].rearSlide, 1.5f * m[1].rearSlide) << "Drift slides its tail, Grip holds";
}

TEST_F(Vehicles, LandingsAfterAJumpStayUprightWithEveryPreset) {
    for (int p = 0; p < kDrivingPresetCount; ++p) {
        SCOPED_TRACE(drivingPreset(p).name);
        Runtime::loadSceneNow("Track");
        flatTrack();
        // A 15 degree ramp with its lip 3 m up, then a row of low bumps after the landing.
        staticBox("Ramp", {0, 1.07f, 0}, {10, 1, 12}, Quat::angleAxis(-15, Vec3::right()));
        // The bumps stand at z = 90 to 135, 9 m apart. Each box is 0.24 m high and centred on the
        // ground, so 0.12 m sticks out.
        for (int k = 0; k < 6; ++k) staticBox("Bump", {0, 0, 90.0f + k * 9}, {12, 0.24f, 2});
        CarController::behaviorPreset = p;
        CarController& car = spawnCar({0, 1, -60});
        drive(0.5f);
        car.body()->setVelocity({0, 0, 30});
        float lowest = 1;
        int airborne = 0;
        for (int i = 0; i < 450; ++i) {
            car.input.throttle = car.speed() < 110 ? 1.0f : 0.0f;
            drive(0.02f);
            // The worst tilt of the whole 9 s run is kept, so a car that tips over and rights
            // itself again still fails. The bound of 0.85 allows about 32 degrees.
            lowest = std::min(lowest, uprightness(car));
            // Airborne steps are counted to prove the jump happened: more than 30 steps is over
            // 0.6 s with no wheel down. Without that the upright check would say nothing about
            // landings.
            if (car.groundedWheels() == 0) ++airborne;
        }
        EXPECT_GT(airborne, 30) << "it flew";
        EXPECT_GT(car.transform().position().z, 160.0f) << "over the bumps";
        EXPECT_GT(lowest, 0.85f);
        EXPECT_EQ(car.groundedWheels(), 4);
    }
}

TEST_F(Vehicles, AirControlTurnsTheCarInTheAir) {
    flatTrack();
    CarController::behaviorPreset = 5;
    // In one second the car falls only about 5 m, so from 200 m it cannot reach the ground and the
    // wheels cannot be what turns it.
    CarController& car = spawnCar({0, 200, 0});
    car.input.steer = 1;
    drive(1);
    EXPECT_EQ(car.groundedWheels(), 0);
    EXPECT_GT(car.body()->angularVelocity().y, 1.0f) << "radians per second, to the right";
}

namespace {

// A closed loop of eight points round a 90 m by 60 m box, in the path object's frame.
WaypointPath& loop(Scene& s, Vec3 at = {}) {
    GameObject& o = s.createObject("Path");
    o.transform().setPosition(at);
    auto& path = o.addComponent<WaypointPath>();
    path.points = {{0, 0, 0},   {0, 0, 45}, {10, 0, 60},  {45, 0, 60},
                   {60, 0, 45}, {60, 0, 0}, {45, 0, -15}, {10, 0, -15}};
    return path;
}

float distanceToLoop(const WaypointPath& path, Vec3 p) {
    float best = INFINITY;
    for (int i = 0; i < path.count(); ++i) {
        // At the last index i + 1 equals count(), so this relies on point() wrapping round to the
        // first point to include the closing side.
        Vec3 a = path.point(i), b = path.point(i + 1);
        Vec3 ab = b - a;
        // t is how far along the segment the nearest point lies. For a side from (100, 0, 0) to
        // (100, 0, 45) and a car at (103, 1, 20), t is 900 / 2025 = 0.44 and the distance 3. The
        // clamp keeps the point on the segment; two equal neighbouring points would divide by
        // zero.
        float t = std::clamp(dot(p - a, ab) / ab.lengthSquared(), 0.0f, 1.0f);
        Vec3 q = a + ab * t;
        best = std::min(best, distance(Vec3{p.x, 0, p.z}, Vec3{q.x, 0, q.z}));
    }
    return best;
}

}  // namespace

TEST_F(Vehicles, AnAICarLapsAClosedPathWithoutCountingLapsItself) {
    flatTrack();
    WaypointPath& path = loop(scene(), {100, 0, 0});
    CarTemplateOptions o;
    o.role = VehicleRole::Opponent;
    o.opponentDrives = true;
    o.opponentTopSpeed = 70;
    GameObject& car = instantiate(carTemplate(o), {100, 1, 5}, {});
    EXPECT_EQ(car.getComponentInChildren<Collider>()->gameObject().tag(), "AICarCollider");
    auto& ai = *car.getComponent<AICar>();
    int wraps = 0, last = -1;
    float farthest = 0, fastest = 0;
    for (int i = 0; i < 2500; ++i) {
        drive(0.02f);
        // A lap shows as the target index falling from a later waypoint back to 0. With last
        // starting at -1, a first target of 0 is not mistaken for a wrap.
        if (last > 0 && ai.targetWaypoint() == 0) ++wraps;
        last = ai.targetWaypoint();
        farthest = std::max(farthest, distanceToLoop(path, car.transform().position()));
        fastest = std::max(fastest, ai.car()->speed());
    }
    EXPECT_GE(wraps, 2) << "laps in 50 s";
    EXPECT_EQ(ai.lapCounter, 1) << "set at start; only the race counts";
    EXPECT_LT(farthest, 12.0f) << "metres off the line";
    EXPECT_LT(fastest, 70 + 12.0f);
    EXPECT_GT(uprightness(*ai.car()), 0.95f);

    ai.brakeZone = true;
    drive(4);
    EXPECT_LT(ai.car()->speed(), 1.0f);
    Vec3 stoppedAt = car.transform().position();
    drive(2);
    EXPECT_LT(distance(car.transform().position(), stoppedAt), 0.3f) << "and stays stopped";
}

TEST_F(Vehicles, ADisabledAICarWaitsAndStartsWithTheRankBonus) {
    flatTrack();
    loop(scene(), {100, 0, 0});
    // Each rank is worth a tenth of the top speed: rank 3 gives 100 + 30 = 130 and rank 5 gives
    // 120 + 60 = 180. The gain is limited, as rank 15 would come to 250 but must give 200. No
    // provider, or one without a rank, leaves the speed alone.
    const struct {
        std::optional<int> rank;
        bool provider;
        float topSpeed, expected;
    } rows[] = {
        {std::nullopt, false, 100, 100},
        {std::nullopt, true, 100, 100},
        {0, true, 100, 100},
        {3, true, 100, 130},
        {15, true, 100, 200},
        {5, true, 120, 180},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rank.value_or(-1));
        // The provider is static, so it is cleared first; otherwise a row without one could still
        // use the previous row's.
        AICar::rankProvider = nullptr;
        if (row.provider) AICar::rankProvider = [r = row.rank] { return r; };
        CarTemplateOptions o;
        o.role = VehicleRole::Opponent;
        o.opponentTopSpeed = row.topSpeed;
        GameObject& car = instantiate(carTemplate(o), {100, 1, 5}, {});
        auto& ai = *car.getComponent<AICar>();
        // The car exists for a second with its AI disabled. Neither the lap count nor the bonus
        // may be applied until it is enabled.
        drive(1);
        EXPECT_EQ(ai.lapCounter, 0) << "not started while disabled";
        EXPECT_LT(ai.car()->speed(), 0.5f);
        EXPECT_EQ(ai.topSpeed, row.topSpeed);
        ai.setEnabled(true);
        drive(0.1f);
        EXPECT_EQ(ai.lapCounter, 1);
        EXPECT_FLOAT_EQ(ai.topSpeed, row.expected);
        car.destroy();
        drive(0.02f);
    }
}

TEST_F(Vehicles, MobileControlsHideAndBringBackTheirSet) {
    GameObject& hud = scene().createObject("Controls");
    auto button = [&](const char* name) {
        GameObject& o = scene().createObject(name, &hud);
        o.addComponent<ui::Button>();
        return &o;
    };
    auto& mc = hud.addComponent<MobileControls>();
    mc.accelerate = button("Accelerate");
    mc.brake = button("Brake");
    mc.left = button("Left");
    mc.right = button("Right");
    mc.steeringWheel = button("Wheel");
    mc.handbrake = button("Handbrake");
    mc.gear = button("Gear");  // no boost button in this scene
    std::vector<GameObject*> all = {mc.accelerate,    mc.brake,     mc.left, mc.right,
                                    mc.steeringWheel, mc.handbrake, mc.gear};
    // Lists the buttons whose own active flag is set, in a fixed order, so one string comparison
    // checks both what is shown and what is hidden.
    auto shown = [&] {
        std::string s;
        for (GameObject* o : all) s += o->activeSelf() ? o->name() + " " : "";
        return s;
    };
    mc.disableControlles();
    EXPECT_EQ(shown(), "");
    mc.enableControlles();
    EXPECT_EQ(shown(), "Accelerate Brake Left Right Handbrake Gear ");
    mc.layout = MobileControls::Layout::SteeringWheel;
    mc.enableControlles();
    EXPECT_EQ(shown(), "Accelerate Brake Wheel Handbrake Gear ");

    mc.layout = MobileControls::Layout::Buttons;
    mc.enableControlles();
    frames(2);
    mc.accelerate->getComponent<ui::Button>()->setHeld(true);
    mc.left->getComponent<ui::Button>()->setHeld(true);
    EXPECT_EQ(mc.driveInput(), (DriveInput{1, 0, -1, false, false}));
    EXPECT_TRUE(mc.gear->getComponent<ui::Button>()->click());
    // In reverse gear the accelerate button feeds the brake value instead of the throttle, because
    // a held brake is what makes a standing car back up.
    EXPECT_TRUE(mc.reverseGear());
    EXPECT_EQ(mc.driveInput(), (DriveInput{0, 1, -1, false, false})) << "accelerate backs up";
    mc.disableControlles();
    EXPECT_EQ(mc.driveInput(), (DriveInput{})) << "hidden buttons are let go";

    // A player who does not drive with on-screen buttons never sees them, countdown or not.
    mc.setReverseGear(false);
    mc.enableControlles();
    // Whether the set is offered is a static switch, separate from enabling and disabling. Buttons
    // show only while both agree, so either call may come first and the later one must not undo
    // the other.
    MobileControls::setOffered(false);
    EXPECT_EQ(shown(), "");
    mc.accelerate->getComponent<ui::Button>()->setHeld(true);
    EXPECT_EQ(mc.driveInput(), (DriveInput{}));
    mc.disableControlles();
    mc.enableControlles();  // the countdown ends
    EXPECT_EQ(shown(), "");
    MobileControls::setOffered(true);
    EXPECT_EQ(shown(), "Accelerate Brake Left Right Handbrake Gear ") << "back as they were";
    mc.disableControlles();
    MobileControls::setOffered(false);
    MobileControls::setOffered(true);
    EXPECT_EQ(shown(), "") << "a disabled set stays hidden";
}

TEST_F(Vehicles, FollowAndLookAtTrackTheirTargets) {
    GameObject& target = scene().createObject("Target");
    target.transform().setPosition({10, 0, 0});
    target.transform().setRotation(Quat::euler(0, 90, 0));
    auto& exact = scene().createObject("Exact").addComponent<Follow>();
    exact.target = &target.transform();
    // Without relativeToTarget the offset is in world axes, giving (10, 5, -10). With it the
    // offset turns with the target: at a yaw of 90 degrees forward is +X, so ten units back lands
    // at (0, 5, 0).
    exact.offset = {0, 5, -10};
    auto& behind = scene().createObject("Behind").addComponent<Follow>();
    behind.target = &target.transform();
    behind.offset = {0, 5, -10};
    behind.relativeToTarget = true;
    auto& smooth = scene().createObject("Smooth").addComponent<Follow>();
    smooth.target = &target.transform();
    smooth.smoothing = 2;
    auto& look = scene().createObject("Look").addComponent<LookAtCamera>();
    look.target = &target.transform();
    look.damping = 0;
    auto& lazy = scene().createObject("Lazy").addComponent<LookAtCamera>();
    lazy.target = &target.transform();
    lazy.damping = 1;
    auto& off = scene().createObject("Off").addComponent<LookAtCamera>();
    off.target = &target.transform();
    off.setEnabled(false);
    frames(2);
    EXPECT_LT(distance(exact.transform().position(), {10, 5, -10}), 1e-4f);
    EXPECT_LT(distance(behind.transform().position(), {0, 5, 0}), 1e-4f) << "behind its heading";
    float gap = distance(smooth.transform().position(), {10, 0, 0});
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 10.0f);
    runFor(3);
    EXPECT_LT(distance(smooth.transform().position(), {10, 0, 0}), 0.1f);
    EXPECT_GT(dot(look.transform().forward(), Vec3{1, 0, 0}), 0.9999f);
    EXPECT_EQ(off.transform().rotation(), Quat{}) << "disabled: does not turn";

    target.transform().setPosition({0, 0, -10});
    frames(2);
    EXPECT_GT(dot(look.transform().forward(), Vec3{0, 0, -1}), 0.9999f);
    // The target's move asks for a quarter turn from +X to -Z. A dot product under 0.5 means more
    // than 60 degrees are still to go.
    EXPECT_LT(dot(lazy.transform().forward(), Vec3{0, 0, -1}), 0.5f) << "still turning";
}

TEST_F(Vehicles, OrbitCameraTurnsWithTheDragAndZoomsWithTheWheel) {
    GameObject& target = scene().createObject("Showroom car");
    target.transform().setPosition({5, 0, 5});
    auto& orbit = scene().createObject("Camera").addComponent<OrbitCamera>();
    orbit.target = &target.transform();
    orbit.lookHeight = 0;
    frames(2);
    Vec3 focus{5, 0, 5};
    EXPECT_NEAR(distance(orbit.transform().position(), focus), 8, 1e-3f);
    EXPECT_NEAR(orbit.transform().position().y, 8 * std::sin(20 * kDegToRad), 1e-3f);
    EXPECT_LT(orbit.transform().position().z, 5.0f) << "behind the target at yaw 0";

    // The pointer is placed before the button goes down, so that this first jump is not taken for
    // part of the drag.
    keys.moveMouse({100, 100});
    frames(1);
    keys.hold(MouseButton::Left);
    frames(2);
    keys.moveMouse({400, 100});  // 300 px at 0.3 degrees a pixel
    frames(1);
    keys.release(MouseButton::Left);
    keys.scroll({0, 2});
    frames(2);
    EXPECT_NEAR(orbit.yaw, 90, 1e-3f);
    EXPECT_NEAR(orbit.distance, 6, 1e-3f);
    Vec3 p = orbit.transform().position();
    EXPECT_NEAR(p.x, 5 - 6 * std::cos(20 * kDegToRad), 1e-3f) << "swung round to the -X side";
    EXPECT_GT(dot(orbit.transform().forward(), (focus - p).normalized()), 0.9999f);
    orbit.setEnabled(false);
    // This drag would swing the orbit if the component were still updating, so an unchanged
    // position proves it is off.
    keys.hold(MouseButton::Left);
    keys.moveMouse({0, 0});
    frames(2);
    EXPECT_EQ(orbit.transform().position(), p) << "switched off by its enabled flag";
}

TEST_F(Vehicles, CarCameraSitsBehindAndAboveLookingAtTheCar) {
    flatTrack();
    CarController& car = spawnCar({0, 1, 0}, Quat::euler(0, 90, 0));
    auto& cam = scene().createObject("MainCamera").addComponent<CarCamera>();
    cam.target = &car.transform();
    drive(0.5f);
    Vec3 at = car.transform().position();
    Vec3 c = cam.transform().position();
    EXPECT_NEAR(c.x, at.x - cam.distance, 0.2f) << "behind a car heading along +X";
    EXPECT_NEAR(c.y, at.y + cam.height, 0.2f);
    Vec3 toCar = (at + Vec3{0, cam.lookHeight, 0} - c).normalized();
    EXPECT_GT(dot(cam.transform().forward(), toCar), 0.999f);
    car.input.throttle = 1;
    car.input.steer = -1;
    drive(3);
    // The horizontal gap may range from half to twice the set distance, which leaves room for the
    // camera to lag under acceleration and in the turn.
    Vec3 flat = car.transform().position() - cam.transform().position();
    flat.y = 0;
    EXPECT_GT(flat.length(), cam.distance * 0.5f);
    EXPECT_LT(flat.length(), cam.distance * 2.0f) << "keeps up through the turn";
}

TEST_F(Vehicles, EaseCurvesHaveTheirValues) {
    // The expected values follow the usual formulas: easeInOutExpo at 0.25 is 2^(20 * 0.25 - 10) /
    // 2 = 1/64 = 0.015625, and 0.75 mirrors it as 1 - 1/64. An unknown name falls back to linear.
    const struct {
        const char* ease;
        float t, value;
    } rows[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInOutExpo", 0, 0},
        {"easeInOutExpo", 0.25f, 0.015625f},
        {"easeInOutExpo", 0.5f, 0.5f},
        {"easeInOutExpo", 0.75f, 0.984375f},
        {"easeInOutExpo", 1, 1},
        {"easeOutQuad", 0.5f, 0.75f},
        {"easeOutQuad", 1, 1},
        {"easeOutBack", 0, 0},
        {"easeOutBack", 1, 1},
        {"easeOutBack", 0.5f, 1.0876975f},
        {"easeInQuad", 0.5f, 0.25f},
        {"easeOutBounce", 1, 1},
        {"no such curve", 0.4f, 0.4f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.ease) + " at " + std::to_string(row.t));
        EXPECT_NEAR(tween::evaluate(row.ease, row.t), row.value, 1e-5f);
    }
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, tween::evaluate("easeOutBack", i / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.005f) << "overshoots by about a tenth";
}

TEST_F(Vehicles, ScaleTweenRunsInGameTimeOrRealTime) {
    GameObject& popup = scene().createObject("Popup");
    // The scale set here is where the tween ends; scaleFrom only supplies the start.
    popup.transform().setLocalScale({2, 2, 2});
    GameObject& badge = scene().createObject("Badge");
    tween::scaleFrom(popup, {0, 0, 0}, 1, "linear");
    EXPECT_EQ(popup.transform().localScale(), Vec3{}) << "starts at the given size at once";
    tween::scaleFrom(badge, {0.5f, 0.5f, 0.5f}, 1, "bouncy", true);
    EXPECT_TRUE(log::capturedLine("tween: unknown ease \"bouncy\", easing linearly"));
    // Ten frames of 0.05 s are half of the 1 s run: the popup is halfway from 0 to 2, the badge
    // halfway from 0.5 to 1.
    frames(10, 0.05f);
    EXPECT_NEAR(popup.transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(badge.transform().localScale().x, 0.75f, 1e-4f);

    Time::setTimeScale(0);
    // Six more frames add 0.3 s of real time, so the badge stands at 0.5 + 0.5 * 0.8 = 0.9 while
    // the popup waits at its halfway mark.
    frames(6, 0.05f);
    EXPECT_NEAR(popup.transform().localScale().x, 1.0f, 1e-4f) << "game time stands still";
    EXPECT_NEAR(badge.transform().localScale().x, 0.9f, 1e-4f) << "real time runs";
    Time::setTimeScale(1);
    // One second is more than either tween has left, so both must stop exactly on their end scale
    // and not run past it.
    frames(20, 0.05f);
    EXPECT_EQ(popup.transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(badge.transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_FALSE(popup.getComponent<ScaleTween>()->isRunning());
}

TEST_F(Vehicles, BikeSwitcherHandsControlToOneBikeAndTheCameraFollowsIt) {
    flatTrack();
    GameObject& first = instantiate(motorbikeTemplate(), {0, 1, 0}, {});
    GameObject& second = instantiate(motorbikeTemplate(), {10, 1, 0}, {});
    GameObject& camObj = scene().createObject("MainCamera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.addComponent<BikeCamera>();
    auto& switcher = camObj.addComponent<BikeSwitcher>();
    switcher.bikes = {&first, &second};
    auto* a = first.getComponent<BikeController>();
    auto* b = second.getComponent<BikeController>();
    a->controlMode = b->controlMode = BikeControlMode::touch;
    a->touchThrottle = b->touchThrottle = 1;

    switcher.activate(1);
    EXPECT_FALSE(a->enabled());
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(cam.target, &second);
    drive(3);
    EXPECT_EQ(cam.riderView, b->riderView);
    EXPECT_GT(b->speed(), 30.0f);
    EXPECT_LT(a->speed(), 1.0f) << "the other bike's control is off";
    EXPECT_GT(second.transform().up().y, 0.95f) << "the stabiliser holds it up";
    // The chase view trails its mark by about speed / damping.
    float lag = b->speed() / 3.6f / cam.damping;
    EXPECT_LT(distance(cam.transform().position(), b->cameraView->position()), lag + 1);

    // There are two bikes, so index 5 is out of range: the switcher logs it and keeps the current
    // bike.
    switcher.activate(5);
    EXPECT_EQ(switcher.activeIndex(), 1);
    EXPECT_TRUE(log::capturedLine("BikeSwitcher: no bike 5"));

    // Simple mode: the input axes; "Jump" brakes.
    b->controlMode = BikeControlMode::simple;
    // The touch throttle is still at 1, so coming to rest also shows that simple mode no longer
    // uses it.
    keys.hold(Key::Space);
    drive(3);
    EXPECT_LT(b->speed(), 1.0f);
    EXPECT_EQ(b->brakeInput(), 1.0f);
}

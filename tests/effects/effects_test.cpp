// The world, camera and vehicle effects, each on a small hand-built scene run by the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/CameraEffects.h"
#include "effects/CustomSkidMarks.h"
#include "effects/PoliceLights.h"
#include "effects/ScreenShotTaker.h"
#include "effects/SmokeIntanition.h"
#include "effects/SnowController.h"
#include "effects/WeatherEffcetManager.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"
#include "platform/render/render_server_base_internal.h"
#include "platform/vehicles/vehicle_templates.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The null server's bookkeeping, with the calls the effects make written down.
class RecordingServer final : public render_internal::RenderServerBase {
  public:
    // The base is given a fixed size of 1280 by 720, so a test does not depend on any real window.
    RecordingServer() : RenderServerBase({1280, 720}) {}

    // One addSkidSection call: its arguments, plus the index the base class answered with. A strip
    // can be followed by matching one entry's lastIndex with an earlier entry's index.
    struct Section {
        SkidStripId strip;
        Vec3 point, normal;
        float intensity;
        int lastIndex, index;
    };
    // Grows with each call, across scene loads too. A test that counts from a certain moment has
    // to clear it first.
    std::vector<Section> sections;
    std::vector<std::pair<std::string, int>> captures;

    // The base class runs first because it hands out the index. That index goes back unchanged, so
    // a wheel chains its sections just as it would without the recording.
    int addSkidSection(SkidStripId strip, Vec3 point, Vec3 normal, float intensity,
                       int lastIndex) override {
        int index = RenderServerBase::addSkidSection(strip, point, normal, intensity, lastIndex);
        sections.push_back({strip, point, normal, intensity, lastIndex, index});
        return index;
    }
    // Writes no picture: the path and factor are noted and a default Status is returned.
    Status capture(const std::string& path, int sizeFactor) override {
        captures.emplace_back(path, sizeFactor);
        return {};
    }
};

class Effects : public testing_support::EngineTest {
  protected:
    // The server and the key source are installed as plain pointers to this fixture's own members,
    // so TearDown has to take them out again before the fixture is destroyed.
    void SetUp() override {
        EngineTest::SetUp();
        Graphics::install(&server);
        Input::reset();
        Input::setSource(&keys);
        Runtime::setInputHook([](float dt) { Input::beginFrame(dt); });
    }
    // The clock and the point logging are static and would carry over into the next test. The
    // server stays installed while the base fixture tears down and is uninstalled afterwards; its
    // pointer would otherwise outlive the member it points to.
    void TearDown() override {
        Input::reset();
        ScreenShotTaker::setClock({});
        CustomSkidMarks::setLogPoints(false);
        EngineTest::TearDown();
        Graphics::install(nullptr);
        Audio::stop();
    }

    /// Loads a scene built by `build` at once.
    static void load(std::function<void(Scene&)> build) {
        // The counter is shared by all tests of the process, so no two loads register the same
        // scene name. The name takes the value before the increment and the number the value
        // after: the first load is "Effects0" with number 1. The builder may capture a test's
        // locals by reference, since it runs before load returns.
        static int next = 0;
        std::string name = "Effects" + std::to_string(next++);
        SceneManager::registerScene(name, next, std::move(build));
        Runtime::loadSceneNow(name);
    }
    static Scene& scene() { return SceneManager::activeScene(); }
    // Counts captured log lines that start with the prefix: rfind with position 0 can match only
    // at the very beginning of a line.
    static int countLines(const std::string& prefix) {
        int n = 0;
        for (const std::string& l : log::captured())
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    ScriptedInputSource keys;
    RecordingServer server;
};

// Folds an angle above 180 to its negative equal, so a swing to either side of zero can be
// compared directly: 355 becomes -5, while 8 stays 8.
float rollDegrees(const Transform& t) {
    float z = t.localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// The tolerance holds per axis, not for the distance. The checks are EXPECTs, so one call reports
// every axis that is off.
void expectNear(Vec3 a, Vec3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A constant level is enough, as the tests look at which clip is set and whether it plays, not at
// the sound.
AudioClip tone(const std::string& name) {
    return AudioClip::fromSamples(name, 1, std::vector<float>(4410, 0.1f));
}

}  // namespace

// ---- weather ----------------------------------------------------------------------------------

struct WeatherLoads {
    // Despite its name, true rules rain out: the row that sets it allows no rainy load in 1000.
    bool isRainMode;
    int minRainy, maxRainy;  // of 1000 loads
};

class WeatherChoice : public Effects, public ::testing::WithParamInterface<WeatherLoads> {};

// Loads the weather scene 1000 times and checks after one frame that sky, effect objects and
// ambient light agree with isRaining(). These are ASSERTs, so the first disagreement ends the test
// instead of repeating itself for the remaining loads.
TEST_P(WeatherChoice, OneDrawPerLoadPicksTheSkyEffectsAndAmbient) {
    const WeatherLoads p = GetParam();
    const SkyMaterial clearSky = SkyMaterial::create({}, "clear");
    const SkyMaterial rainySky = SkyMaterial::create({}, "rainy");
    const Color ownAmbient = Color::hex(0x7f8ea3);
    int rainy = 0;
    for (int i = 0; i < 1000; ++i) {
        // The render settings outlive a scene and a rainy load overwrites the ambient light.
        // Without this reset, a clear day after a rainy one would be compared with the rainy
        // colour.
        RenderSettings::setAmbientLight(ownAmbient);
        WeatherEffcetManager* weather = nullptr;
        load([&](Scene& s) {
            weather = &s.createObject("Weather").addComponent<WeatherEffcetManager>();
            weather->clearDaySkyBox = clearSky;
            weather->rainyDaySkyBox = rainySky;
            weather->rainEffect = &s.createObject("Rain");
            weather->clearDayEffect = &s.createObject("Clear");
            weather->isRainMode = p.isRainMode;
        });
        frames(1);
        bool rain = RenderSettings::skybox() == rainySky;
        ASSERT_EQ(rain, weather->isRaining());
        ASSERT_EQ(weather->rainEffect->activeSelf(), rain);
        ASSERT_EQ(weather->clearDayEffect->activeSelf(), !rain);
        if (rain) {
            ASSERT_EQ(RenderSettings::ambientLight(), WeatherEffcetManager::kRainyAmbient);
            ++rainy;
        } else {
            ASSERT_EQ(RenderSettings::skybox(), clearSky);
            ASSERT_EQ(RenderSettings::ambientLight(), ownAmbient) << "a clear day keeps it";
        }
    }
    // Both bounds are inclusive. With a chance of 1 in 4 the standard deviation over 1000 loads is
    // about 13.7, so the 60 allowed either side of 250 is some 4.4 deviations.
    EXPECT_GE(rainy, p.minRainy);
    EXPECT_LE(rainy, p.maxRainy);
}

INSTANTIATE_TEST_SUITE_P(Effects, WeatherChoice,
                         ::testing::Values(WeatherLoads{true, 0, 0},
                                           // 5 in 20: 250 expected, over four deviations apart
                                           WeatherLoads{false, 190, 310}),
                         [](const ::testing::TestParamInfo<WeatherLoads>& row) {
                             // The names must be unique within the suite. A further row with the
                             // same flag would clash, so it would need another way to tell the
                             // rows apart.
                             return row.param.isRainMode ? "AlwaysClear" : "RainPossible";
                         });

TEST_F(Effects, TheWeatherOfASeedRepeats) {
    auto sequence = [&] {
        // Seeding inside the lambda starts both sequences from the same generator state. Other
        // draws made during the loads and frames repeat too, as both runs do the same work.
        Random::seed(99);
        std::string days;
        for (int i = 0; i < 40; ++i) {
            WeatherEffcetManager* weather = nullptr;
            load([&](Scene& s) {
                // No skies or effect objects are assigned here, so the component also has to make
                // its choice with those fields left unset.
                weather = &s.createObject("W").addComponent<WeatherEffcetManager>();
            });
            frames(1);
            days += weather->isRaining() ? 'R' : 'C';
        }
        return days;
    };
    // The first sequence is finished before the second call reseeds. The search for an 'R' keeps
    // the comparison from passing on a generator that yields nothing but clear days.
    std::string first = sequence();
    EXPECT_EQ(sequence(), first);
    EXPECT_NE(first.find('R'), std::string::npos);
}

// ---- precipitation follows the camera ---------------------------------------------------------

TEST_F(Effects, RainHangsAboveTheCameraTurnedOnlyToItsHeading) {
    // The emitter takes the camera's position and yaw but not its pitch or roll, which are set to
    // non-zero values so that a copied one would show. The offset is 25 up and 7 back.
    SnowController* snow = nullptr;
    Camera* camera = nullptr;
    GameObject* rain = nullptr;
    load([&](Scene& s) {
        GameObject& eye = s.createObject("Camera");
        eye.transform().setPosition({10, 40, -5});
        eye.transform().setEulerAngles({40, 30, 10});  // pitched down 40°, rolled 10°
        camera = &eye.addComponent<Camera>();
        rain = &s.createObject("Rain");
        snow = &s.createObject("Snow").addComponent<SnowController>();
        snow->Camera = camera;
        snow->RainFallParticleSystem = rain;
    });
    // Camera {10, 40, -5} plus the unturned offset {0, 25, -7} gives {10, 65, -12}. The turn to
    // the camera's heading shows in the position from the second frame, which is why the frames
    // are checked one by one.
    frames(1);
    // The first frame moves it along the axes it was built with.
    expectNear(rain->transform().position(), Vec3{10, 65, -12}, 1e-3f, "first frame");
    frames(1);
    const Quat heading = Quat::euler(0, 30, 0);
    // Only the horizontal part of the offset turns with the heading: at 30 degrees the 7 units
    // back become about 3.5 sideways and 6.06 back, while the 25 up stay as they are.
    expectNear(rain->transform().position(), Vec3{10, 40, -5} + heading * Vec3{0, 25, -7}, 1e-3f,
               "from then on");
    expectNear(rain->transform().up(), Vec3::up(), 1e-4f, "upright");
    expectNear(rain->transform().forward(), heading * Vec3::forward(), 1e-4f, "heading");

    snow->RainFallParticleSystem = nullptr;  // no emitter: nothing to move
    // Put at the origin, far from where the camera would hold it, so that a single stray move
    // shows. The comparison below can be exact because nothing should write the position.
    rain->transform().setPosition({});
    frames(2);
    EXPECT_EQ(rain->transform().position(), Vec3{});
}

// ---- camera effects ---------------------------------------------------------------------------

TEST_F(Effects, ZoomNarrowsTwentyDegreesASecondToTwentyAndRestartsWhenReenabled) {
    struct Case {
        float start;
        int steps;
        float expected;
    };
    // A step is 0.02 s, so the angle shrinks 0.4 degrees a step: 25 steps take 10 off 60, and 100
    // steps reach the floor of 20, where it stays. A start of 15 lies below the floor, and the
    // first step lifts it to 20.
    const Case cases[] = {{60, 0, 60},   {60, 25, 50}, {60, 50, 40}, {60, 100, 20},
                          {60, 150, 20}, {15, 0, 15},  {15, 1, 20}};
    for (const Case& c : cases) {
        FieldOfViewWithTime* zoom = nullptr;
        Camera* camera = nullptr;
        load([&](Scene& s) {
            GameObject& o = s.createObject("Camera");
            camera = &o.addComponent<Camera>();
            zoom = &o.addComponent<FieldOfViewWithTime>();
            zoom->camera = camera;
            // Set after the component was added, yet the rows with 0 steps expect it on the camera
            // as soon as the load returns. The start value must therefore be applied after the
            // builder has filled it in.
            zoom->StartFielOfView = c.start;
        });
        frames(c.steps, Time::kFixedDeltaTime);
        EXPECT_NEAR(camera->fieldOfView, c.expected, 1e-3f)
            << "start " << c.start << ", " << c.steps << " steps";
    }
    // Continues in the scene of the last row, where the zoom already rests at 20.
    FieldOfViewWithTime* zoom = SceneManager::activeScene().findObjectOfType<FieldOfViewWithTime>();
    Camera* camera = zoom->getComponent<Camera>();
    // A new start value has no effect until the next enable. Had the zoom restarted here, 60 steps
    // would have taken it from 60 to 36 and not left it at 20.
    zoom->StartFielOfView = 60;
    frames(60, Time::kFixedDeltaTime);
    ASSERT_EQ(camera->fieldOfView, 20);
    zoom->setEnabled(false);
    frames(10, Time::kFixedDeltaTime);
    EXPECT_EQ(camera->fieldOfView, 20) << "a disabled zoom holds";
    // Enabling puts the start value back at once; the check that follows runs no frame in between.
    zoom->setEnabled(true);
    EXPECT_EQ(camera->fieldOfView, 60) << "re-enabled: starts over";
}

TEST_F(Effects, CullScriptGivesLayersFourteenSixteenAndTwentyOneShorterDistances) {
    Camera* camera = nullptr;
    load([&](Scene& s) {
        GameObject& o = s.createObject("Camera");
        camera = &o.addComponent<Camera>();
        o.addComponent<LayerCullingScript>();
        const Mesh cube = Mesh::create(geometry::box({1, 1, 1}));
        const Material plain = Material::color(Color::white());
        // Straight ahead: 79 and 81 units on layer 16, 500 units on layer 15.
        for (auto [z, layer] : {std::pair{79.0f, 16}, {81.0f, 16}, {500.0f, 15}}) {
            GameObject& thing = s.createObject("Thing");
            thing.setLayer(layer);
            thing.transform().setPosition({0, 0, z});
            auto& r = thing.addComponent<MeshRenderer>();
            r.mesh = cube;
            r.material = plain;
        }
    });
    frames(1);
    // The other layers stay at zero, which sets no shorter distance: the thing on layer 15 is
    // still drawn at 500 units. Comparing the whole array also catches a distance set on a wrong
    // layer.
    LayerCullDistances expected{};
    expected[14] = 120;
    expected[16] = 80;
    expected[21] = 60;
    EXPECT_EQ(camera->layerCullDistances, expected);

    // The counts describe the last rendered frame, so the scene is synced and drawn once before
    // they are read. The three things split into one culled and two drawn.
    Graphics::sync(0);
    Graphics::server().render();
    RenderStats stats = Graphics::server().lastFrameStats();
    EXPECT_EQ(stats.culledByDistance, 1) << "layer 16 beyond 80 units";
    EXPECT_EQ(stats.instancesDrawn, 2) << "layer 16 within 80, layer 15 out to the far plane";
}

// The roll is angle × sin(time / period). The period is thus a divisor of the time and not the
// length of a swing: a full cycle takes 2π times as many seconds.
TEST_F(Effects, RotatorSwingsAboutTheForwardAxisReplacingTheLocalRotation) {
    struct Case {
        float angle, period;
        int frames;  // of 0.02 s
        float expected;
    };
    // Fifty frames make 1 s. The second row rounds π / 0.02 to 157 frames, 3.14 s, where the roll
    // is about 0.016 degrees and inside the tolerance of 0.05. A period of 0 must not be divided
    // by, and leaves the roll at 0.
    const Case cases[] = {
        {10, 1, 50, 8.4147f},                                    // sin(1) × 10
        {10, 1, static_cast<int>(std::lround(kPi / 0.02f)), 0},  // back at π s
        {10, 2, 50, 4.7943f},                                    // sin(0.5) × 10
        {10, 0, 50, 0},                                          // no period: held
    };
    for (const Case& c : cases) {
        Rotator* rotator = nullptr;
        load([&](Scene& s) {
            GameObject& o = s.createObject("Sign");
            o.transform().setLocalEulerAngles({20, 30, 0});
            rotator = &o.addComponent<Rotator>();
            rotator->_Angle = c.angle;
            rotator->_Period = c.period;
        });
        frames(c.frames, 0.02f);
        const Transform& t = rotator->transform();
        EXPECT_NEAR(rollDegrees(t), c.expected, 0.05f) << c.angle << "° / " << c.period;
        // With the pitch of 20 and yaw of 30 it was built with, the forward z would be cos 20° ×
        // cos 30°, about 0.81. A value of 1 shows that both are gone, also in the row with no
        // period.
        EXPECT_NEAR(t.forward().z, 1, 1e-4f) << "pitch and yaw replaced";
    }
}

// ---- tyre tracks ------------------------------------------------------------------------------

TEST_F(Effects, WheelsWithoutARendererSayItOnceEachAndNeverDraw) {
    // Switched on so that the count of zero "Point " lines below means that nothing was placed,
    // and not merely that nothing was logged.
    CustomSkidMarks::setLogPoints(true);
    std::vector<CustomSkidMarks*> wheels;
    load([&](Scene& s) {
        for (int i = 0; i < 4; ++i) {
            GameObject& w = s.createObject("Wheel");
            w.addComponent<WheelCollider>();
            wheels.push_back(&w.addComponent<CustomSkidMarks>());
        }
    });
    frames(20, Time::kFixedDeltaTime);
    // Four lines for four wheels over 20 steps: a wheel that repeated the message each step would
    // give 80 in total. A last section of -1 means that the wheel has placed none.
    EXPECT_EQ(countLines(CustomSkidMarks::kNoRendererLine), 4);
    EXPECT_EQ(countLines("Point "), 0);
    for (CustomSkidMarks* w : wheels) EXPECT_EQ(w->lastSection(), -1);
}

TEST_F(Effects, EveryStepAddsASectionJustOffTheContactChainedToTheWheelsOwnLast) {
    CustomSkidMarks::setLogPoints(true);
    std::vector<WheelCollider*> wheels;
    load([&](Scene& s) {
        GameObject& ground = s.createObject("Ground");
        // The box is 2 high and centred at -1, which puts the surface the cars stand on at y 0.
        ground.transform().setPosition({0, -1, 0});
        ground.addComponent<BoxCollider>().size = {200, 2, 200};
        s.createObject("Skidmarks").addComponent<SkidMarks>();
        // The cars stand 20 apart and do not touch. They are created in the order of the wheels
        // list, and the checks below rely on sections arriving in that same order.
        for (float x : {0.0f, 20.0f}) {
            GameObject& car = instantiate(s, carTemplate(), {x, 1, 0}, {});
            auto* wheel =
                car.transform().find("WheelRL")->gameObject().getComponent<WheelCollider>();
            wheel->gameObject().addComponent<CustomSkidMarks>();
            wheels.push_back(wheel);
        }
    });
    frames(100, Time::kFixedDeltaTime);  // settled, standing still

    server.sections.clear();
    log::stopCapture();
    log::startCapture();
    frames(1, Time::kFixedDeltaTime);
    ASSERT_EQ(server.sections.size(), 2u) << "one section per wheel per step";
    ASSERT_EQ(countLines("Point "), 2);
    for (size_t i = 0; i < 2; ++i) {
        WheelHit hit;
        // Read after the step, this is comparable with the contact the section was made from only
        // because the car has come to rest.
        wheels[i]->getGroundHit(hit);
        const RecordingServer::Section& s = server.sections[i];
        // Two steps' worth of 0.02 s is 0.04, added along the world axes whatever the contact's
        // normal is.
        expectNear(s.point, hit.point + Vec3{0.04f, 0.04f, 0.04f}, 1e-4f, "2 × Δt on each axis");
        expectNear(s.normal, hit.normal, 1e-4f, "the contact's normal");
        EXPECT_FLOAT_EQ(s.intensity, 0.9f);
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(log::captured()[i].c_str(), "Point %f %f %f", &x, &y, &z), 3);
        expectNear({x, y, z}, s.point, 1e-3f, "the logged point");
    }

    // A second run from the start, the cars set down on the ground: each wheel starts its strip
    // at -1, then always passes back the index it was given the step before.
    server.sections.clear();
    load([&](Scene& s) {
        GameObject& ground = s.createObject("Ground");
        ground.transform().setPosition({0, -1, 0});
        ground.addComponent<BoxCollider>().size = {200, 2, 200};
        s.createObject("Skidmarks").addComponent<SkidMarks>();
        for (float x : {0.0f, 20.0f}) {
            GameObject& car = instantiate(s, carTemplate(), {x, 0.62f, 0}, {});
            car.transform().find("WheelRL")->gameObject().addComponent<CustomSkidMarks>();
        }
    });
    frames(30, Time::kFixedDeltaTime);
    // Two wheels over 30 steps can give 60 sections; 56 leaves room for two steps in which neither
    // wheel has contact yet.
    ASSERT_GE(server.sections.size(), 56u) << "from the first step the rays find the ground";
    for (size_t i = 0; i < server.sections.size(); ++i) {
        const RecordingServer::Section& s = server.sections[i];
        // The two wheels take turns, so the same wheel's previous section is two entries back:
        // section 5 has to name the index of section 3. This pairing holds only while both wheels
        // add a section in every step.
        int expected = i < 2 ? -1 : server.sections[i - 2].index;
        EXPECT_EQ(s.lastIndex, expected) << "section " << i;
    }
}

TEST_F(Effects, ThePointLineIsOffByDefault) {
    load([&](Scene& s) {
        GameObject& ground = s.createObject("Ground");
        ground.transform().setPosition({0, -1, 0});
        ground.addComponent<BoxCollider>().size = {20, 2, 20};
        s.createObject("Skidmarks").addComponent<SkidMarks>();
        GameObject& car = instantiate(s, carTemplate(), {0, 0.62f, 0}, {});
        car.transform().find("WheelRL")->gameObject().addComponent<CustomSkidMarks>();
    });
    frames(10, Time::kFixedDeltaTime);
    // At least 8 sections in 10 steps show that marks were placed, so the missing lines come from
    // the logging being off.
    EXPECT_GE(server.sections.size(), 8u);
    EXPECT_EQ(countLines("Point "), 0);
}

// A car flies off a ramp over a gap and lands: every quad of its strips joins two sections one
// step's travel apart on the ground, none spans the flight, and the marks go on after it.
TEST_F(Effects, AJumpLeavesAGapInTheMarksNotARibbonThroughTheAir) {
    std::vector<WheelCollider*> wheels;
    Rigidbody* body = nullptr;
    load([&](Scene& s) {
        // The turn is about the box's centre, so the ramp's height has to be worked out: 1.07 - 6
        // × sin 15° + 0.5 × cos 15° is 0, which puts the lower edge of its top face level with the
        // run-up and leaves no step to hit.
        auto box = [&](Vec3 at, Vec3 size, Quat turn) {
            GameObject& o = s.createObject("Ground");
            o.transform().setPosition(at);
            o.transform().setRotation(turn);
            o.addComponent<BoxCollider>().size = size;
        };
        box({0, -1, -25}, {40, 2, 60}, {});  // run-up, z -55 to 5
        // A 15 degree ramp, its lip 3 m up at z 6; then nothing until the landing from z 25.
        box({0, 1.07f, 0}, {10, 1, 12}, Quat::angleAxis(-15, Vec3::right()));
        // The landing reaches from z 25 to 145. At 28 m/s the 250 steps, 5 s, cover at most about
        // 140 m from z -40, so the car does not run off its end.
        box({0, -1, 85}, {40, 2, 120}, {});
        s.createObject("Skidmarks").addComponent<SkidMarks>();
        GameObject& car = instantiate(s, carTemplate(), {0, 0.62f, -40}, {});
        body = car.getComponent<Rigidbody>();
        for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
            GameObject& w = car.transform().find(name)->gameObject();
            w.addComponent<CustomSkidMarks>();
            wheels.push_back(w.getComponent<WheelCollider>());
        }
    });
    // Lets the suspension settle for 0.4 s before the speed is set, so that the run starts with
    // wheels on the ground.
    frames(20, Time::kFixedDeltaTime);
    body->setVelocity({0, 0, 28});

    std::map<int, Vec3> placed;  // section index -> point, as the renderer holds them
    // Sections from the settling steps are entered too, because the first moving step chains on to
    // them.
    for (const RecordingServer::Section& sec : server.sections) placed[sec.index] = sec.point;
    int airborneSteps = 0, sectionsAfterLanding = 0;
    bool flown = false;
    for (int step = 0; step < 250; ++step) {
        size_t before = server.sections.size();
        frames(1, Time::kFixedDeltaTime);
        bool anyDown = false;
        for (WheelCollider* w : wheels) anyDown |= w->isGrounded();
        // A step counts as airborne only when no wheel has contact; a car with just its front
        // wheels over the lip is not flying yet.
        if (!anyDown) ++airborneSteps;
        // Stays set once more than 10 airborne steps have been counted in total, so a short hop of
        // the wheels does not pass for the jump.
        flown |= airborneSteps > 10;
        // At 28 m/s a step covers 0.56 m. The 0.2 m added below allows for wheels moving relative
        // to the body, and is far less than the 19 m or so of the gap.
        const float travel = body->velocity().length() * Time::kFixedDeltaTime;
        for (size_t i = before; i < server.sections.size(); ++i) {
            const RecordingServer::Section& sec = server.sections[i];
            // A negative lastIndex begins a new strip and joins nothing, which is what a wheel has
            // to pass on its first contact after the flight.
            if (sec.lastIndex >= 0) {
                auto previous = placed.find(sec.lastIndex);
                // An ASSERT, because the iterator is dereferenced right after it.
                ASSERT_NE(previous, placed.end()) << "section " << i;
                EXPECT_LT(distance(previous->second, sec.point), travel + 0.2f)
                    << "section " << i << " joins one " << distance(previous->second, sec.point)
                    << " m away";
            }
            // Entered after the check, so a section is compared with what was placed before it. If
            // the renderer uses an index again, the newer point replaces the older one.
            placed[sec.index] = sec.point;
            RaycastHit below;
            // The ray starts 1 m above the mark and is 3 m long, so it looks 2 m below it. Over
            // the gap there is no ground to find. The 0.1 m limit that follows leaves room for the
            // mark's own 0.04 m lift.
            ASSERT_TRUE(Physics::raycast(sec.point + Vec3{0, 1, 0}, {0, -1, 0}, below, 3))
                << "section " << i << " over the gap at z " << sec.point.z;
            EXPECT_LT(sec.point.y - below.point.y, 0.1f) << "section " << i << " in the air";
            if (flown && sec.point.z > 25) ++sectionsAfterLanding;
        }
    }
    // Crossing about 19 m at 28 m/s takes some 0.68 s, or 34 steps, so more than 30 airborne steps
    // means that the gap was really flown.
    EXPECT_GT(airborneSteps, 30) << "it flew";
    EXPECT_GT(sectionsAfterLanding, 100) << "the marks go on after the landing";
}

// ---- screenshots ------------------------------------------------------------------------------

TEST_F(Effects, APicturesNameIsTheDataDirectoryAndTheLocalTime) {
    std::tm at{};
    // std::tm counts years from 1900 and months from 0, so the 1 below has to come out as "02" in
    // the name.
    at.tm_year = 2025 - 1900;
    at.tm_mon = 1;  // February
    at.tm_mday = 3;
    at.tm_hour = 14;
    at.tm_min = 5;
    at.tm_sec = 9;
    // Leaves it to mktime to decide whether daylight saving applies. The moment then converts back
    // to 14:05:09 in whatever zone the test runs.
    at.tm_isdst = -1;
    const std::string expected = dir.path() + "/2025-02-03_14-05-09.png";
    EXPECT_EQ(ScreenShotTaker::ScreenShotName(at), expected);
    std::time_t when = std::mktime(&at);
    ScreenShotTaker::setClock([when] { return when; });
    EXPECT_EQ(ScreenShotTaker::ScreenShotName(), expected);
}

TEST_F(Effects, ScreenshotKeysActFirstComeOnlyAndSIsTheOnlyOneThatCaptures) {
    struct Case {
        std::vector<Key> keys;
        float timeScale;
        bool captures;
    };
    // The expected order is P, then R, then S: P sets the time scale to 0.0001, R sets it to 1,
    // and S captures without touching it. Where two keys go down together, only the earlier one in
    // that order acts. Q stands for a key with no action.
    const Case cases[] = {
        {{Key::P}, 0.0001f, false},   {{Key::R}, 1, false},
        {{Key::S}, 0.5f, true},       {{Key::P, Key::S}, 0.0001f, false},
        {{Key::R, Key::S}, 1, false}, {{Key::P, Key::R}, 0.0001f, false},
        {{Key::Q}, 0.5f, false},
    };
    // A fixed clock makes the name built for the capture equal to the one built later in the
    // check, even if a second passes in between.
    const std::time_t when = 1'700'000'000;
    ScreenShotTaker::setClock([when] { return when; });
    load([](Scene& s) { s.createObject("Photo").addComponent<ScreenShotTaker>(); });
    frames(1);
    for (const Case& c : cases) {
        server.captures.clear();
        // 0.5 is a value that neither P nor R sets, so it also shows when a key leaves the time
        // scale alone.
        Time::setTimeScale(0.5f);  // as another screen may have left it
        // All of the row's keys are pressed before a frame runs, so the component sees them in the
        // same frame. Two frames follow, and one press of S may still give only one capture.
        for (Key k : c.keys) keys.press(k);
        frames(2);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.timeScale) << keyName(c.keys[0]);
        ASSERT_EQ(server.captures.size(), c.captures ? 1u : 0u) << keyName(c.keys[0]);
        if (c.captures) {
            EXPECT_EQ(server.captures[0].first, ScreenShotTaker::ScreenShotName());
            EXPECT_EQ(server.captures[0].second, 4) << "four times the screen's size";
        }
    }
    // The last rows leave the scale slowed or halved, so normal time is put back before the test
    // ends.
    Time::setTimeScale(1);
}

// ---- police lights ----------------------------------------------------------------------------

class Police : public Effects {
  protected:
    void build(bool active, std::vector<AudioClip> clips) {
        load([&](Scene& s) {
            GameObject& car = s.createObject("PoliceCar");
            siren = &s.createObject("Siren", &car).addComponent<AudioSource>();
            siren->loop = true;
            lights = &car.addComponent<PoliceLights>();
            lights->activeLight = active;
            // Pattern steps per second: 10 makes a step last 0.1 s.
            lights->time = 10;
            lights->policeAudioSource = siren;
            lights->policeAudioClips = std::move(clips);
            for (auto* lamps : {&lights->RedLights, &lights->BlueLights})
                for (int i = 0; i < 2; ++i)
                    lamps->push_back(&s.createObject("Lamp", &car).addComponent<Light>());
        });
    }
    // 'R' red, 'B' blue, '.' dark; anything else is a mix that the pattern never shows.
    char lamps() const {
        // True only if the whole list is in the wanted state, so a colour with one lamp lit and
        // one dark matches neither way and ends up as '?'.
        auto on = [](const std::vector<Light*>& ls, bool want) {
            for (Light* l : ls)
                if (l->enabled() != want) return false;
            return true;
        };
        if (on(lights->RedLights, true) && on(lights->BlueLights, false)) return 'R';
        if (on(lights->RedLights, false) && on(lights->BlueLights, true)) return 'B';
        if (on(lights->RedLights, false) && on(lights->BlueLights, false)) return '.';
        return '?';
    }
    AudioSource* siren = nullptr;
    PoliceLights* lights = nullptr;
};

TEST_F(Police, TwelveStepsOfATenthOfASecondRedDarkRedDarkBlueDarkBlueThenDark) {
    build(true, {tone("wail"), tone("yelp")});
    std::string pattern;
    // 0.025 s frames: exactly four frames a step at ten steps a second.
    for (int i = 0; i < 96; ++i) {
        frames(1, 0.025f);
        // Samples the second of a step's four frames, away from the moment when the lamps change.
        if (i % 4 == 1) pattern += lamps();  // mid-step
        // Steps are numbered from 1 to 12: frame 47 gives 47 / 4 = 11, so step 12, and frame 48
        // wraps round to step 1.
        EXPECT_EQ(lights->step(), i / 4 % 12 + 1) << "frame " << i;
    }
    EXPECT_EQ(pattern, "R.R.B.B.....R.R.B.B.....") << "1.2 s a cycle";
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_FALSE(siren->mute);
}

TEST_F(Police, SwitchingOffMutesTheSirenAndChangesItsClipOnceAndOnAgainRestartsIt) {
    std::vector<AudioClip> clips;
    for (int i = 0; i < 8; ++i) clips.push_back(tone("siren " + std::to_string(i)));
    // Passed as a copy, because the list is searched afterwards for the clip that was chosen.
    build(true, clips);
    EXPECT_TRUE(siren->isPlaying()) << "starts at once with a clip of the list";
    EXPECT_NE(std::find(clips.begin(), clips.end(), siren->clip), clips.end());
    frames(10);

    lights->activeLight = false;
    frames(1);
    EXPECT_TRUE(siren->mute);
    EXPECT_EQ(lamps(), '.');
    // Eight clips: a clip drawn again every frame would have changed within twenty frames.
    AudioClip chosen = siren->clip;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        ASSERT_EQ(siren->clip, chosen) << "frame " << i;
    }

    // Stopped by hand, so that playing again below proves a restart and not just the end of the
    // mute.
    siren->stop();
    lights->activeLight = true;
    frames(1);
    EXPECT_FALSE(siren->mute);
    EXPECT_TRUE(siren->isPlaying());
}

TEST_F(Police, NoClipsNoSourceNoTrouble) {
    build(false, {});
    EXPECT_FALSE(siren->isPlaying());
    frames(3);
    EXPECT_TRUE(siren->mute);
    // With the source gone the lamps still have to run: three frames after switching on, the
    // pattern shows its first step, red.
    lights->policeAudioSource = nullptr;
    lights->activeLight = true;
    frames(3);
    EXPECT_EQ(lamps(), 'R');
}

// ---- wheel smoke ------------------------------------------------------------------------------

class Smoke : public Effects {
  protected:
    void build() {
        load([&](Scene& s) {
            GameObject& car = s.createObject("Car");
            // The car stands away from the origin, so a smoke copy left at the world's origin
            // would fail the check of its local position.
            car.transform().setPosition({5, 2, 3});
            squeal = &s.createObject("Squeal", &car).addComponent<AudioSource>();
            squeal->clip = tone("squeal");
            smoke = &car.addComponent<SmokeIntanition>();
            for (Vec3 at :
                 {Vec3{-1, 0, 1.3f}, Vec3{1, 0, 1.3f}, Vec3{-1, 0, -1.3f}, Vec3{1, 0, -1.3f}}) {
                GameObject& w = s.createObject("Wheel", &car);
                w.transform().setLocalPosition(at);
                smoke->allWheelColliders.push_back(&w.addComponent<WheelCollider>());
            }
            smoke->audioSkidMarks = squeal;
            smoke->wheelSmoke.name = "Puff";
            smoke->wheelSmoke.build = [](GameObject& root) { root.addComponent<ParticleSystem>(); };
            // Switched off while the scene is being built, so that a test decides when the smoke
            // time begins.
            smoke->setEnabled(false);
        });
    }
    int emitting() const {
        int n = 0;
        for (ParticleSystem* p : smoke->particles()) n += p->isEmitting();
        return n;
    }
    SmokeIntanition* smoke = nullptr;
    AudioSource* squeal = nullptr;
};

TEST_F(Smoke, EveryWheelGetsASilentCopyThatSmokesForASecondAndAHalfTimesEachEnable) {
    build();
    // The copies are there although the component is disabled; enabling it starts them and does
    // not create them.
    ASSERT_EQ(smoke->particles().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Transform& copy = smoke->particles()[i]->transform();
        EXPECT_EQ(copy.parent(), &smoke->allWheelColliders[i]->transform()) << "wheel " << i;
        EXPECT_EQ(copy.localPosition(), Vec3{});
    }
    frames(30);
    EXPECT_EQ(emitting(), 0) << "silent until the component is enabled";

    // Smoke and full volume are expected straight away, with no frame run in between.
    smoke->setEnabled(true);
    EXPECT_EQ(emitting(), 4);
    EXPECT_EQ(squeal->volume, 1);
    runFor(0.1f);
    EXPECT_FALSE(squeal->isPlaying()) << "the squeal waits 0.2 s";
    runFor(0.2f);
    EXPECT_TRUE(squeal->isPlaying());
    // The fade counts from the enable and not from the squeal's start 0.2 s later: after 0.3 s the
    // volume is 0.7. The tolerance covers the rounding to whole frames.
    EXPECT_NEAR(squeal->volume, 1 - 0.3f, 0.03f) << "fading one unit a second";
    // The waits add up to 1.15 s here and to 1.25 s after the next one, which brackets the 1.2 s
    // of smoke.
    runFor(0.85f);
    EXPECT_EQ(emitting(), 4) << "still smoking at 1.15 s";
    runFor(0.1f);
    EXPECT_EQ(emitting(), 0) << "off after 1.2 s";
    runFor(1);
    EXPECT_EQ(squeal->volume, 0) << "faded out, never below 0";
}

TEST_F(Smoke, TwoEnablesWithinTheSmokeTimeEndTogetherWithTheFirst) {
    build();
    smoke->setEnabled(true);
    runFor(0.6f);
    // Disabling does not cancel the pending switch-off: the call from the first enable is still
    // due at 1.2 s, and the second enable at 0.6 s adds another, due at 1.8 s.
    smoke->setEnabled(false);
    smoke->setEnabled(true);
    runFor(0.65f);  // 1.25 s after the first enable, 0.65 s after the second
    // At 1.25 s the first call has ended the smoke for both enables, although the second has had
    // only 0.65 s of it.
    EXPECT_EQ(emitting(), 0);
    EXPECT_TRUE(smoke->isInvoking("DisableSmoke")) << "the second call is still to come";
    smoke->disaleSkidSound();
    EXPECT_FALSE(squeal->isPlaying());
}

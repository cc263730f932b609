// The looks the scene builders use: dressed vehicles and worlds, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/CameraEffects.h"
#include "effects/CustomSkidMarks.h"
#include "effects/LightsController.h"
#include "effects/PoliceLights.h"
#include "effects/ScreenShotTaker.h"
#include "effects/SmokeIntanition.h"
#include "effects/SnowController.h"
#include "effects/WeatherEffcetManager.h"
#include "effects/looks.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_templates.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Exercises dressed worlds and vehicles through real scene loads, then checks the components,
// lamps and render settings that result. A test calls world() first, which swaps in a fresh scene,
// then car() to place a vehicle in it, then steps frames before reading state, because most of
// what is checked is only settled by running scripts. Driving is done by writing CarController's
// input directly.
class Looks : public testing_support::EngineTest {
  protected:
    // The static counter is shared by every test in the process, so each load gets a scene name of
    // its own, even when one test loads many worlds.
    static void load(std::function<void(Scene&)> build) {
        static int next = 0;
        std::string name = "Looks" + std::to_string(next++);
        // The counter has already moved on here, so the first scene is "Looks0" registered with 1.
        SceneManager::registerScene(name, next, std::move(build));
        Runtime::loadSceneNow(name);
    }
    static Scene& scene() { return SceneManager::activeScene(); }

    /// A flat ground, a camera and a dressed world.
    static void world(effects::WorldOptions options = {}) {
        // Options are captured by value because the builder is kept by the registration, while the
        // reference capture of a parameter would end with this call.
        load([options](Scene& s) {
            GameObject& ground = s.createObject("Ground");
            // A box 2 high centred at y = -1 has its top at y = 0, just below the default car
            // height of 1.
            ground.transform().setPosition({0, -1, 0});
            ground.addComponent<BoxCollider>().size = {500, 2, 500};
            GameObject& eye = s.createObject("Main Camera");
            eye.setTag("MainCamera");
            eye.transform().setPosition({0, 6, -12});
            effects::dressWorld(s, &eye.addComponent<Camera>(), options);
        });
    }
    // The police flag goes into both the template options and the visuals, taken from the same
    // look so the two agree. Device reading is switched off so that a test's own input values are
    // what drive the car.
    static GameObject& car(effects::CarLook look, Vec3 at = {0, 1, 0}) {
        CarTemplateOptions o;
        o.police = look.police;
        o.visuals = effects::carVisuals(look);
        GameObject& c = instantiate(carTemplate(o), at, {});
        c.getComponent<CarController>()->readDevices = false;
        return c;
    }
    static int count(const std::string& prefix) {
        int n = 0;
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test; the bool adds 0 or 1.
        for (const std::string& l : log::captured()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

// An empty list passes for either value, so a check of the list's size is needed to show that
// there are lamps at all. Only each object's own flag is read, not its parents'.
bool allActive(const std::vector<GameObject*>& objects, bool active) {
    for (GameObject* o : objects)
        if (o->activeSelf() != active) return false;
    return true;
}

}  // namespace

TEST_F(Looks, ACarHasBodyWheelsBrakeLightsTracksAndSmoke) {
    world();
    GameObject& c = car({Color::hex(0x2a62d4)});
    // Guarding the lookup lets a missing body fail at the assertion below instead of dereferencing
    // null.
    GameObject* body =
        c.transform().find("Body") ? &c.transform().find("Body")->gameObject() : nullptr;
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->getComponent<MeshRenderer>()->isDrawn());
    for (const char* part : {"Glass", "Lamps"}) {
        Transform* t = body->transform().find(part);
        ASSERT_NE(t, nullptr) << part;
        auto* r = t->gameObject().getComponent<MeshRenderer>();
        EXPECT_TRUE(r->isDrawn()) << part;
        EXPECT_FALSE(r->material.desc().castsShadow) << part << " lets the light through";
    }
    auto* lamps = body->transform().find("Lamps")->gameObject().getComponent<MeshRenderer>();
    EXPECT_TRUE(lamps->material.desc().unlit) << "head and tail lamps glow by day too";
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        Transform* wheel = c.transform().find(w);
        ASSERT_NE(wheel, nullptr) << w;
        EXPECT_NE(wheel->gameObject().getComponent<CustomSkidMarks>(), nullptr) << w;
        EXPECT_TRUE(wheel->find("Visual")->gameObject().getComponent<MeshRenderer>()->isDrawn())
            << w;
    }
    auto* lights = c.getComponent<LightsController>();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->Lights.size(), 2u);
    EXPECT_EQ(c.getComponent<PoliceLights>(), nullptr);

    auto* smoke = c.getComponent<SmokeIntanition>();
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->particles().size(), 4u);
    frames(2);
    for (ParticleSystem* p : smoke->particles()) EXPECT_TRUE(p->isEmitting()) << "at start";
    // Together with the two frames above, this bounds the start-up puff from both sides: still
    // emitting after two frames, finished 1.3 seconds later.
    runFor(1.3f);
    for (ParticleSystem* p : smoke->particles()) EXPECT_FALSE(p->isEmitting());
    EXPECT_EQ(count(CustomSkidMarks::kNoRendererLine), 0) << "the world has its renderer";
}

TEST_F(Looks, BrakeLightsComeOnOnceWhileBrakingAndGoOffWhenReleased) {
    world();
    GameObject& c = car({});
    auto& drive = *c.getComponent<CarController>();
    auto& lights = *c.getComponent<LightsController>();
    // A second car without lamps still knows whether they would be on.
    GameObject& bare = car({}, {10, 1, 0});
    auto& bareDrive = *bare.getComponent<CarController>();
    auto& bareLights = *bare.getComponent<LightsController>();
    // With the list empty, lightsOn() can't be answered by looking at a lamp, so it has to come
    // from the controller's own state. The car stands 10 units aside to keep clear of the first.
    bareLights.Lights.clear();
    frames(1, Time::kFixedDeltaTime);
    EXPECT_TRUE(allActive(lights.Lights, false));

    // The cars need forward speed first: brake input at a standstill backs the car up instead, as
    // the reversing test shows.
    drive.input.throttle = bareDrive.input.throttle = 1;
    frames(100, Time::kFixedDeltaTime);
    EXPECT_FALSE(lights.lightsOn());
    drive.input = bareDrive.input = {};
    drive.input.brake = bareDrive.input.brake = 0.5f;
    // Two frames leave room for the drive to take the input and the lights to follow, whichever of
    // them updates first.
    frames(2, Time::kFixedDeltaTime);
    ASSERT_GT(drive.brakeInput(), 0);
    EXPECT_TRUE(lights.lightsOn());
    EXPECT_TRUE(bareLights.lightsOn());
    EXPECT_TRUE(allActive(lights.Lights, true));
    // The light sits on a child of the lamp, so isActiveAndEnabled() also proves that the lamp
    // above it is active.
    GameObject* glow = &lights.Lights[0]->transform().find("Glow")->gameObject();
    ASSERT_TRUE(glow->getComponent<Light>()->isActiveAndEnabled()) << "the lamp shines";

    drive.input = bareDrive.input = {};
    frames(2, Time::kFixedDeltaTime);
    EXPECT_EQ(drive.brakeInput(), 0);
    EXPECT_FALSE(lights.lightsOn());
    EXPECT_FALSE(bareLights.lightsOn());
    EXPECT_TRUE(allActive(lights.Lights, false));
}

TEST_F(Looks, ReversingLightsShowWhileBackingUpOnly) {
    world();
    GameObject& c = car({.shape = geometry::CarShape::Coupe});
    auto& drive = *c.getComponent<CarController>();
    auto& lights = *c.getComponent<LightsController>();
    // The size is asserted first because allActive() would pass on an empty list.
    ASSERT_EQ(lights.ReverseLights.size(), 2u);
    // Gives the car, placed at height 1, time to drop and settle, so that the brake input below
    // acts on a standing car.
    frames(30, Time::kFixedDeltaTime);
    EXPECT_TRUE(allActive(lights.ReverseLights, false));

    drive.input.brake = 1;  // held at a standstill: backing up
    frames(30, Time::kFixedDeltaTime);
    ASSERT_EQ(drive.gear(), -1);
    EXPECT_TRUE(lights.reverseLightsOn());
    EXPECT_TRUE(allActive(lights.ReverseLights, true));
    // The brake input is still 1 here, so the brake lamps can't simply mirror the raw input.
    EXPECT_FALSE(lights.lightsOn()) << "reversing is not braking";

    drive.input = {};
    drive.input.throttle = 1;
    frames(60, Time::kFixedDeltaTime);
    ASSERT_GT(drive.gear(), 0);
    EXPECT_TRUE(allActive(lights.ReverseLights, false));
}

TEST_F(Looks, WheelsTurnWithTheRoadAndTheFrontOnesSteer) {
    world();
    GameObject& c = car({.shape = geometry::CarShape::Rally});
    auto& drive = *c.getComponent<CarController>();
    // Filled in the order front left, front right, rear left, rear right; the steering check
    // relies on indices 0 and 1 being the front wheels.
    std::vector<Transform*> visuals;
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        visuals.push_back(c.transform().find(w)->find("Visual"));
    // A wheel's pose seen from the car.
    auto pose = [&](int i) { return c.transform().rotation().inverse() * visuals[i]->rotation(); };
    const float step = Time::kFixedDeltaTime;

    drive.input.throttle = 1;
    frames(120, step);
    // Coasting, so no tyre spins or slides: each wheel turns by the distance over its radius.
    drive.input = {};
    Quat last[4];
    for (int i = 0; i < 4; ++i) last[i] = pose(i);
    float turned[4] = {};
    const Vec3 from = c.transform().position();
    for (int f = 0; f < 40; ++f) {
        frames(1, step);
        for (int i = 0; i < 4; ++i) {
            // The change since the last frame, in the wheel's own frame. Summing small changes
            // lets the total pass 360 degrees, which a single pose can't express.
            Quat q = pose(i), d = last[i].inverse() * q;
            // A quaternion and its negative are the same rotation, so a 10 degree turn may come
            // out as -350; adding 360 below restores 10. This holds while a wheel turns less than
            // 180 degrees per frame.
            float deg = 2 * std::atan2(d.x, d.w) * kRadToDeg;  // about the axle
            if (deg > 180) deg -= 360;
            if (deg < -180) deg += 360;
            turned[i] += deg;
            last[i] = q;
        }
    }
    // The straight-line distance equals the path rolled only because no steering is applied until
    // later.
    const float rolled = (c.transform().position() - from).length();
    ASSERT_GT(rolled, 5) << "the car should be moving";
    // Distance over the radius of 0.36 gives radians: 7.2 units rolled is 20 radians, about 1146
    // degrees, with 15 percent allowed either way.
    const float expected = rolled / 0.36f * kRadToDeg;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(turned[i], expected, 0.15f * expected) << "wheel " << i << ", rolling forward";

    // Steering to the right turns the front wheels, and only them, that way.
    drive.input.steer = 1;
    frames(10, step);
    for (int i = 0; i < 4; ++i) {
        Vec3 axle = pose(i) * Vec3::right();  // the spin leaves the axle where it is
        // A turn to the right swings the axle towards negative z, hence the sign: at 30 degrees
        // the axle is (0.866, 0, -0.5), which gives +30.
        float yaw = std::atan2(-axle.z, axle.x) * kRadToDeg;
        if (i < 2)
            EXPECT_GT(yaw, 10) << "front wheel " << i;
        else
            EXPECT_NEAR(yaw, 0, 0.5f) << "rear wheel " << i;
    }
}

TEST_F(Looks, APoliceCarFlashesItsLampsOnTheSiren) {
    // Started before the car exists, since the siren is expected to be playing by the end.
    Audio::start(true);
    world();
    GameObject& c = car({.body = Color::hex(0x1b2a4a), .police = true});
    auto* police = c.getComponent<PoliceLights>();
    ASSERT_NE(police, nullptr);
    EXPECT_TRUE(police->activeLight);
    ASSERT_EQ(police->RedLights.size(), 1u);
    ASSERT_EQ(police->BlueLights.size(), 1u);
    ASSERT_NE(police->policeAudioSource, nullptr);
    EXPECT_EQ(police->policeAudioSource->gameObject().name(), "Siren");
    EXPECT_FALSE(police->policeAudioClips.empty());

    // The red lamp's mesh is lit exactly while its light is on.
    Light* red = police->RedLights[0];
    // The light is a child of the lamp mesh, so the renderer is found on its parent.
    auto* lamp = red->transform().parent()->gameObject().getComponent<MeshRenderer>();
    int litFrames = 0, frames60 = 0;
    // Each pass runs two frames, so 120 passes cover 240 frames.
    for (; frames60 < 120; ++frames60) {
        frames(1);
        frames(1);  // the lamp follows its light within a frame
        bool lit = lamp->material.desc().unlit;
        EXPECT_EQ(lit, red->enabled()) << "frame " << frames60;
        litFrames += lit;
    }
    // The two bounds together prove flashing: a lamp stuck off would count 0, one stuck on 120.
    EXPECT_GT(litFrames, 0);
    EXPECT_LT(litFrames, frames60);
    EXPECT_TRUE(police->policeAudioSource->isPlaying());
}

TEST_F(Looks, AMotorbikeHasTwoWheelsOneBrakeLightTracksAndSmoke) {
    world();
    GameObject& bike =
        instantiate(motorbikeTemplate(effects::bikeVisuals(Color::hex(0xf2c230))), {0, 1, 0}, {});
    EXPECT_NE(bike.transform().find("Body"), nullptr);
    EXPECT_EQ(bike.getComponent<LightsController>()->Lights.size(), 1u);
    EXPECT_EQ(bike.getComponent<SmokeIntanition>()->particles().size(), 2u);
    // The search covers the whole subtree, so two in total means one track per wheel and no
    // extras.
    EXPECT_EQ(bike.getComponentsInChildren<CustomSkidMarks>().size(), 2u);
    frames(30);
}

TEST_F(Looks, ADressedWorldHasItsPartsOnce) {
    for (bool photo : {false, true}) {
        // Set before world() because the choice takes effect while the world is being dressed.
        effects::setPhotoMode(photo);
        world();
        Camera* camera = scene().findObjectOfType<Camera>();
        EXPECT_NE(camera->getComponent<LayerCullingScript>(), nullptr);
        // A count of one on the second pass as well shows that the new load replaced the earlier
        // world.
        EXPECT_EQ(scene().findObjectsOfType<SkidMarks>().size(), 1u);
        EXPECT_EQ(scene().findObjectsOfType<WeatherEffcetManager>().size(), 1u);
        auto* snow = scene().findObjectOfType<SnowController>();
        ASSERT_NE(snow, nullptr);
        EXPECT_EQ(snow->Camera, camera);
        EXPECT_EQ(scene().findObjectsOfType<ScreenShotTaker>().size(), photo ? 1u : 0u);
        // The culling distances and render settings below are read only after a frame has let the
        // scripts run.
        frames(1);
        EXPECT_EQ(camera->layerCullDistances[16], 80);
        EXPECT_TRUE(RenderSettings::fog().enabled);
        EXPECT_TRUE(RenderSettings::skybox());
    }
}

TEST_F(Looks, RainFallsAboveTheCameraOnRainyDaysOnly) {
    int rainy = 0;
    for (bool alwaysClear : {false, true})
        for (int i = 0; i < 60; ++i) {
            effects::WorldOptions o;
            // Setting isRainMode to true keeps the weather clear, the opposite of how it reads;
            // the assertion below fails if it rains under it.
            o.isRainMode = alwaysClear;
            world(o);
            frames(3);
            auto* weather = scene().findObjectOfType<WeatherEffcetManager>();
            // Passing true includes inactive objects, which is needed because the rain object is
            // inactive on clear days.
            GameObject* rain = scene().findByName("RainEffect", true);
            ASSERT_NE(rain, nullptr);
            ASSERT_EQ(rain->activeSelf(), weather->isRaining());
            if (!weather->isRaining()) continue;
            ASSERT_FALSE(alwaysClear);
            ++rainy;
            EXPECT_TRUE(rain->getComponent<ParticleSystem>()->isEmitting());
            Vec3 eye = scene().findObjectOfType<Camera>()->transform().position();
            // The camera stands at y = 6, so the rain is expected at 31.
            EXPECT_NEAR(rain->transform().position().y, eye.y + 25, 1e-3f);
        }
    EXPECT_GT(rainy, 0);
}

TEST_F(Looks, EachTrackSetHasItsOwnLightAndRainDarkensIt) {
    auto brightness = [](Color c) { return c.r + c.g + c.b; };
    // Index 0 holds environment 1, so messages and traces add one to the index.
    const effects::WorldOptions sets[] = {effects::worldForEnvironment(1),
                                          effects::worldForEnvironment(2),
                                          effects::worldForEnvironment(3)};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            EXPECT_NE(sets[a].sun.color, sets[b].sun.color) << a + 1 << " and " << b + 1;
            EXPECT_GT(distance(sets[a].sun.direction, sets[b].sun.direction), 0.1f);
            EXPECT_NE(sets[a].clearSky.horizon, sets[b].clearSky.horizon);
        }
    // Numbers outside 1 to 3 fall back to the first set.
    for (int unknown : {0, 4, -1})
        EXPECT_EQ(effects::worldForEnvironment(unknown).sun.color, sets[0].sun.color);

    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set + 1);
        const effects::WorldOptions& o = sets[set];
        EXPECT_LT(brightness(o.rainyAmbient), brightness(o.ambient));
        EXPECT_LT(o.rainySunIntensity, o.sun.intensity);
        EXPECT_LT(o.rainyFogEnd, o.fogEnd);
        // Load until both weathers have come up once; each brings its own light.
        bool seen[2] = {false, false};
        // The weather can differ between loads, so worlds are reloaded until both kinds have
        // appeared, giving up after 80.
        for (int i = 0; i < 80 && !(seen[0] && seen[1]); ++i) {
            world(o);
            frames(1);
            bool rain = scene().findObjectOfType<WeatherEffcetManager>()->isRaining();
            // The bool serves as the index: 0 for clear, 1 for rain.
            seen[rain] = true;
            EXPECT_EQ(scene().findByName("RainClouds", true)->activeSelf(), rain);
            EXPECT_EQ(RenderSettings::ambientLight(), rain ? o.rainyAmbient : o.ambient);
            EXPECT_EQ(RenderSettings::sun().color, o.sun.color);
            EXPECT_FLOAT_EQ(RenderSettings::sun().intensity,
                            rain ? o.rainySunIntensity : o.sun.intensity);
            EXPECT_FLOAT_EQ(RenderSettings::fog().end, rain ? o.rainyFogEnd : o.fogEnd);
            // In rain the far plane is drawn in with the fog, ending at most 20 units beyond the
            // point where the fog is full.
            if (rain)
                EXPECT_LE(scene().findObjectOfType<Camera>()->farClipPlane, o.rainyFogEnd + 20);
        }
        EXPECT_TRUE(seen[0] && seen[1]);
    }
}

TEST_F(Looks, AWorldBuiltInTheBackgroundLeavesThePlayingScenesLookAlone) {
    effects::WorldOptions o;
    o.ambient = Color::hex(0x102030);
    // The playing scene sets no look of its own, so fog can only come from the next one.
    SceneManager::registerScene("Playing", 0, [](Scene&) {});
    SceneManager::registerScene("Next", 1, [o](Scene& s) {
        effects::dressWorld(s, &s.createObject("Camera").addComponent<Camera>(), o);
    });
    Runtime::loadSceneNow("Playing");
    auto load = SceneManager::loadSceneAsync("Next");
    // After the first frame the load is still pending, and the global render settings must be
    // untouched; the second frame completes it, and the new look arrives with it.
    frames(1);
    ASSERT_FALSE(load->isDone());
    EXPECT_FALSE(RenderSettings::fog().enabled) << "built, not yet live";
    frames(1);
    ASSERT_TRUE(load->isDone());
    EXPECT_TRUE(RenderSettings::fog().enabled);
}

#include "effects/looks.h"

#include "platform/core/program_reset.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "effects/CameraEffects.h"
#include "effects/CustomSkidMarks.h"
#include "effects/LightsController.h"
#include "effects/PoliceLights.h"
#include "effects/ScreenShotTaker.h"
#include "effects/SmokeIntanition.h"
#include "effects/SnowController.h"
#include "effects/WeatherEffcetManager.h"
#include "platform/audio/audio.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"

namespace effects {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

bool s_photoMode = false;

// Clips only once the sound has started, as the vehicle templates do: building a scene in a
// test or a tool should not synthesise the sound bank.
engine::AudioClip clipIfStarted(const char* name) {
    return engine::Audio::started() ? engine::Audio::clip(name) : engine::AudioClip{};
}

// ---- shared meshes and materials ----------------------------------------------------------
//
// Made once per look and shared by every vehicle that wears it; the render components make them
// again in a new server when they are next drawn.

const engine::Material& white() {
    static engine::Material m = engine::Material::create({}, "white");
    return m;
}

// Lamps and glass let light through: they cast no shadow.
engine::Material lampMaterial(Color c, bool lit) {
    if (lit)
        return engine::Material::create(
            {.color = c, .emission = c, .unlit = true, .castsShadow = false}, "lamp lit");
    return engine::Material::create(
        {.color = Color(c.r * 0.35f, c.g * 0.35f, c.b * 0.35f), .castsShadow = false}, "lamp dark");
}

// The glass's vertex colours carry its sheen; a faint bluish glow keeps it from reading as a
// black hole in the shade.
const engine::Material& glassMaterial() {
    static const engine::Material m = engine::Material::create(
        {.emission = Color(0.04f, 0.06f, 0.09f), .castsShadow = false}, "vehicle glass");
    return m;
}

// Head and tail lamps glow in their own colours, day and night.
const engine::Material& lampsMaterial() {
    static const engine::Material m =
        engine::Material::create({.unlit = true, .castsShadow = false}, "vehicle lamps");
    return m;
}

using ShapeKey = std::tuple<int, float, float, float>;

// One look's meshes, shared by every vehicle that wears it.
struct VehicleMeshes {
    engine::geometry::VehicleShape shape;  // the layout: lamp and wheel places
    engine::Mesh body, glass, lamps, wheel;
};

// By shape and paint; a program reset empties them.
std::map<ShapeKey, VehicleMeshes> s_carMeshes, s_bikeMeshes;

VehicleMeshes makeMeshes(engine::geometry::VehicleShape shape, const char* name) {
    VehicleMeshes v;
    v.body = engine::Mesh::create(shape.body, name);
    v.glass = engine::Mesh::create(shape.glass, "vehicle glass");
    v.lamps = engine::Mesh::create(shape.lamps, "vehicle lamps");
    v.wheel = engine::Mesh::create(
        engine::geometry::wheel(shape.wheelRadius, shape.wheelWidth, 16, shape.wheelStyle),
        "wheel");
    v.shape = std::move(shape);
    return v;
}

engine::geometry::VehicleStyle paint(Color body) {
    engine::geometry::VehicleStyle style;
    style.body = body;
    return style;
}

const VehicleMeshes& carMeshes(const CarLook& look) {
    using engine::geometry::CarShape;
    CarShape shape = look.police ? CarShape::Saloon : look.shape;
    engine::geometry::VehicleStyle style = paint(look.body);
    if (look.police) {
        style.body = Color::hex(0x17181b);
        style.livery = Color::hex(0xeeeeea);
    }
    ShapeKey key{static_cast<int>(shape), style.body.r, style.body.g, style.body.b};
    auto [it, fresh] = s_carMeshes.try_emplace(key);
    if (fresh) it->second = makeMeshes(engine::geometry::carBody(shape, style), "car body");
    return it->second;
}

// A rider crouched over the tank, hands on the bars and feet on the pegs, in the bike's frame.
void addRider(engine::MeshData& m, Color helmet) {
    using engine::Mat4;
    using engine::Quat;
    namespace g = engine::geometry;
    const Color suit = Color::hex(0x2b2f36), boots = Color::hex(0x15171a);
    auto part = [&m](Vec3 size, Color c, Vec3 at, float pitch) {
        m.append(g::box(size, c),
                 Mat4::trs(at, Quat::angleAxis(pitch, Vec3::right()), Vec3::one()));
    };
    part({0.34f, 0.55f, 0.22f}, suit, {0, 1.08f, -0.09f}, 35);   // torso, leaning forward
    part({0.38f, 0.12f, 0.2f}, helmet, {0, 1.26f, 0.02f}, 35);   // shoulders in the bike's colour
    part({0.24f, 0.24f, 0.26f}, helmet, {0, 1.43f, 0.14f}, 10);  // helmet
    part({0.2f, 0.07f, 0.02f}, Color::hex(0x1e2d3a), {0, 1.44f, 0.275f}, 10);  // visor
    for (float side : {-1.0f, 1.0f}) {
        part({0.08f, 0.08f, 0.5f}, suit, {side * 0.22f, 1.13f, 0.26f}, 33);    // arm to the bars
        part({0.12f, 0.12f, 0.42f}, suit, {side * 0.17f, 0.86f, -0.06f}, -8);  // thigh
        part({0.11f, 0.4f, 0.11f}, suit, {side * 0.19f, 0.64f, 0.08f}, -20);   // shin
        part({0.1f, 0.08f, 0.2f}, boots, {side * 0.19f, 0.46f, 0.1f}, 0);      // boot on the peg
    }
}

const VehicleMeshes& bikeMeshes(Color body) {
    auto [it, fresh] = s_bikeMeshes.try_emplace({-1, body.r, body.g, body.b});
    if (fresh) {
        engine::geometry::VehicleShape shape = engine::geometry::motorbikeBody(paint(body));
        addRider(shape.body, body);
        it->second = makeMeshes(std::move(shape), "motorbike and rider");
    }
    return it->second;
}

const engine::Mesh& boxMesh(Vec3 size, const char* name) {
    static std::map<std::tuple<float, float, float>, engine::Mesh> cache;
    auto [it, fresh] = cache.try_emplace({size.x, size.y, size.z});
    if (fresh) it->second = engine::Mesh::create(engine::geometry::box(size), name);
    return it->second;
}

engine::MeshRenderer& draw(GameObject& o, const engine::Mesh& mesh,
                           const engine::Material& material) {
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

GameObject& child(GameObject& parent, const char* name, Vec3 at = {}) {
    GameObject& o = parent.scene().createObject(name, &parent);
    o.transform().setLocalPosition(at);
    return o;
}

// Shows its lamp lit while its light is switched on, dark while it is off.
class LampGlow : public engine::Component {
  public:
    engine::Light* light = nullptr;
    engine::Material lit, dark;

  protected:
    void onUpdate() override {
        auto* r = getComponent<engine::MeshRenderer>();
        if (!r || !light) return;
        const engine::Material& want = light->enabled() ? lit : dark;
        if (!(r->material == want)) r->setMaterial(want);
    }
};

// The scene's sun, fog and ambient light, applied when the scene comes alive: a scene built in
// the background must not change the look of the one still playing.
class SceneLighting : public engine::Component {
  public:
    engine::SunDesc sun;
    engine::FogDesc fog;
    Color ambient;
    engine::SkyMaterial sky;

  protected:
    void onCreate() override {
        engine::RenderSettings::setSun(sun);
        engine::RenderSettings::setFog(fog);
        engine::RenderSettings::setAmbientLight(ambient);
        engine::RenderSettings::setSkybox(sky);
    }
};

// ---- vehicle parts ----------------------------------------------------------------------------

engine::EmitterDesc smokeDesc() {
    engine::EmitterDesc smoke;
    smoke.rate = 18;
    smoke.lifetimeMin = 0.8f;
    smoke.lifetimeMax = 1.4f;
    smoke.speedMin = 0.4f;
    smoke.speedMax = 1.2f;
    smoke.spreadDegrees = 50;
    smoke.sizeStart = 0.35f;
    smoke.sizeEnd = 1.5f;
    smoke.gravity = {0, 0.5f, 0};
    smoke.drag = 0.9f;
    smoke.colors = {{0, Color(0.82f, 0.82f, 0.82f, 0.32f)}, {1, Color(0.9f, 0.9f, 0.9f, 0)}};
    smoke.maxParticles = 40;
    smoke.emitting = false;
    return smoke;
}

// The emitter hangs `drop` metres below the wheel object (which sits at the top of the
// suspension), so the smoke rises from the tyre's contact with the road.
engine::Template wheelSmokeTemplate(float drop) {
    engine::Template t;
    t.name = "WheelSmoke";
    t.build = [drop](GameObject& root) {
        GameObject& puff = child(root, "Smoke", {0, -drop, 0});
        puff.addComponent<engine::ParticleSystem>().settings = smokeDesc();
    };
    return t;
}

std::vector<engine::WheelCollider*> wheelColliders(std::span<GameObject* const> visuals) {
    std::vector<engine::WheelCollider*> out;
    for (GameObject* v : visuals) {
        engine::Transform* w = v ? v->transform().parent() : nullptr;
        if (auto* wc = w ? w->gameObject().getComponent<engine::WheelCollider>() : nullptr)
            out.push_back(wc);
    }
    return out;
}

// Brake lamps: lit lamp meshes with a red glow behind, shown by the LightsController.
void brakeLights(GameObject& root, GameObject& body, const std::vector<Vec3>& offsets,
                 Vec3 lampSize) {
    // Brighter than the tail lamps baked into the body, and a little larger, so it covers them.
    static const engine::Material lit = lampMaterial(Color(1, 0.1f, 0.07f), true);
    auto& controller = root.addComponent<LightsController>();
    for (Vec3 at : offsets) {
        GameObject& lamp = child(body, "BrakeLight", at);
        draw(lamp, boxMesh(lampSize, "brake lamp"), lit);
        // Behind and below the lamp: it reddens the road more than the car's own tail.
        GameObject& glow = child(lamp, "Glow", {0, -0.3f, -0.8f});
        auto& light = glow.addComponent<engine::Light>();
        light.color = Color::hex(0xff2010);
        light.intensity = 1.2f;
        light.range = 4;
        lamp.setActive(false);
        controller.Lights.push_back(&lamp);
    }
}

// Reversing lamps: lit white boxes over the pale lenses, shown by the LightsController.
void reverseLights(GameObject& root, GameObject& body, const std::vector<Vec3>& offsets,
                   Vec3 lampSize) {
    static const engine::Material lit = lampMaterial(Color(1, 0.98f, 0.92f), true);
    auto* controller = root.getComponent<LightsController>();
    if (!controller) return;
    for (Vec3 at : offsets) {
        GameObject& lamp = child(body, "ReverseLight", at);
        draw(lamp, boxMesh(lampSize, "reversing lamp"), lit);
        lamp.setActive(false);
        controller->ReverseLights.push_back(&lamp);
    }
}

void tyreParts(GameObject& root, std::span<GameObject* const> wheels, float smokeDrop) {
    std::vector<engine::WheelCollider*> colliders = wheelColliders(wheels);
    for (engine::WheelCollider* wc : colliders) wc->gameObject().addComponent<CustomSkidMarks>();

    GameObject& squeal = child(root, "TyreSound");
    auto& src = squeal.addComponent<engine::AudioSource>();
    src.clip = clipIfStarted("tyre_squeal");
    src.spatial = true;
    src.volume = 0;
    auto& smoke = root.addComponent<SmokeIntanition>();
    smoke.allWheelColliders = colliders;
    smoke.audioSkidMarks = &src;
    smoke.wheelSmoke = wheelSmokeTemplate(smokeDrop);
}

void lightBar(GameObject& root, GameObject& body, Vec3 roof) {
    static const engine::geometry::LightBarShape shape = engine::geometry::policeLightBar();
    static const engine::Mesh base = engine::Mesh::create(shape.base, "light bar");
    static const engine::Mesh lampShape = engine::Mesh::create(shape.lamp, "light bar lamp");
    const Color red = Color::hex(0xff2020), blue = Color::hex(0x2050ff);
    static const engine::Material redLit = lampMaterial(red, true),
                                  redDark = lampMaterial(red, false);
    static const engine::Material blueLit = lampMaterial(blue, true),
                                  blueDark = lampMaterial(blue, false);

    GameObject& bar = child(body, "LightBar", roof);
    draw(bar, base, white());
    auto lamp = [&](const char* name, Vec3 at, Color c, const engine::Material& lit,
                    const engine::Material& dark) {
        GameObject& o = child(bar, name, at);
        draw(o, lampShape, dark);
        GameObject& glow = child(o, "Glow", {0, 0.4f, 0});
        auto& light = glow.addComponent<engine::Light>();
        light.color = c;
        light.intensity = 3;
        light.range = 14;
        light.setEnabled(false);
        auto& g = o.addComponent<LampGlow>();
        g.light = &light;
        g.lit = lit;
        g.dark = dark;
        return &light;
    };
    auto& police = root.addComponent<PoliceLights>();
    police.activeLight = true;
    police.time = 10;
    police.RedLights.push_back(lamp("RedLamp", shape.redLampOffset, red, redLit, redDark));
    police.BlueLights.push_back(lamp("BlueLamp", shape.blueLampOffset, blue, blueLit, blueDark));
    if (engine::Transform* siren = root.transform().find("Siren")) {
        police.policeAudioSource = siren->gameObject().getComponent<engine::AudioSource>();
        if (police.policeAudioSource) police.policeAudioSource->volume = 0.6f;
    }
    for (const char* name : {"siren_wail", "siren_yelp"})
        if (engine::AudioClip c = clipIfStarted(name); c.valid())
            police.policeAudioClips.push_back(c);
}

// ---- world parts ----------------------------------------------------------------------------

engine::EmitterDesc rainDesc(const WorldOptions& o) {
    engine::EmitterDesc rain;
    rain.rate = o.rainRate;
    rain.lifetimeMin = rain.lifetimeMax = 1.3f;
    rain.speedMin = 20;
    rain.speedMax = 24;
    rain.direction = {0, -1, 0};
    rain.spreadDegrees = 2;
    rain.shape = engine::EmitterShape::Box;
    rain.shapeSize = {o.rainArea, 1, o.rainArea};
    rain.sizeStart = rain.sizeEnd = 0.05f;
    rain.stretch = 0.04f;
    rain.nearFade = 4;
    rain.colors = {{0, Color(0.78f, 0.82f, 0.9f, 0.5f)}, {1, Color(0.78f, 0.82f, 0.9f, 0.5f)}};
    rain.maxParticles = static_cast<int>(o.rainRate * 1.3f * 1.1f) + 16;
    return rain;
}

// A deck of flat grey clouds, close together, for a rainy day: a loose grid with each cloud
// nudged, sized and shaded a little apart so that the rows do not show.
engine::MeshData rainClouds(float height, float span) {
    engine::MeshData m;
    const int cells = 12;
    const float cell = span / cells;
    uint32_t seed = 977;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            Vec3 centre{(static_cast<float>(i) + 0.2f + 0.6f * next() - cells * 0.5f) * cell,
                        height + next() * 14,
                        (static_cast<float>(j) + 0.2f + 0.6f * next() - cells * 0.5f) * cell};
            float shade = 0.78f + 0.14f * next();
            m.append(engine::geometry::box(
                         {cell * (1.0f + 0.5f * next()), 7 + 5 * next(), cell * (0.8f + 0.5f * next())},
                         Color(shade, shade * 1.01f, shade * 1.04f)),
                     engine::Mat4::translation(centre));
        }
    return m;
}

}  // namespace

void setPhotoMode(bool on) {
    s_photoMode = on;
}
bool photoMode() {
    return s_photoMode;
}

namespace {

// The painted body below the root, its glass and lamps below it, and a wheel on every visual.
GameObject& dressBody(GameObject& root, std::span<GameObject* const> wheels,
                      const VehicleMeshes& meshes, float drop) {
    GameObject& body = child(root, "Body", {0, -drop, 0});
    draw(body, meshes.body, white());
    draw(child(body, "Glass"), meshes.glass, glassMaterial());
    draw(child(body, "Lamps"), meshes.lamps, lampsMaterial());
    for (GameObject* w : wheels)
        if (w) draw(*w, meshes.wheel, white());
    brakeLights(root, body, meshes.shape.brakeLightOffsets, meshes.shape.brakeLightSize);
    reverseLights(root, body, meshes.shape.reverseLightOffsets, meshes.shape.reverseLightSize);
    return body;
}

}  // namespace

engine::VehicleVisuals carVisuals(CarLook look) {
    return [look](GameObject& root, std::span<GameObject* const> wheels) {
        const VehicleMeshes& meshes = carMeshes(look);
        // The body's origin is on the road; the root sits at the top of the suspension, which
        // holds the wheel centres about 0.24 m lower at rest.
        GameObject& body = dressBody(root, wheels, meshes, 0.58f);
        tyreParts(root, wheels, 0.55f);
        if (look.police) lightBar(root, body, meshes.shape.roofOffset);
    };
}

engine::VehicleVisuals bikeVisuals(Color bodyColor) {
    return [bodyColor](GameObject& root, std::span<GameObject* const> wheels) {
        dressBody(root, wheels, bikeMeshes(bodyColor), 0.56f);
        tyreParts(root, wheels, 0.55f);
    };
}

WorldOptions worldForEnvironment(int environment) {
    using engine::SkyDesc;
    using engine::SunDesc;
    WorldOptions o;
    switch (environment) {
        case 2:  // evening: the sun low in the west, amber light and long shadows
            o.clearSky = SkyDesc{Color::hex(0x3a4f8c), Color::hex(0xf4b47a),
                                 Color::hex(0xb08a74), 0.95f};
            o.rainySky = SkyDesc{Color::hex(0x4a4650), Color::hex(0x9a8a82),
                                 Color::hex(0x6e6662), 0.2f};
            o.sun = SunDesc{Vec3{0.8f, -0.32f, 0.5f}.normalized(), Color::hex(0xffc48a), 1.0f};
            o.ambient = Color::hex(0x9a8272);
            o.rainyAmbient = Color::hex(0x4e4646);
            o.fogStart = 80;
            o.fogEnd = 560;
            break;
        case 3:  // morning: a pale sun through mist, cool light, the far land faded
            o.clearSky = SkyDesc{Color::hex(0x6d8fae), Color::hex(0xdfe6ea),
                                 Color::hex(0xb8c2c8), 0.6f};
            o.rainySky = SkyDesc{Color::hex(0x4c555e), Color::hex(0x9ba3a9),
                                 Color::hex(0x79828a), 0.1f};
            o.sun = SunDesc{Vec3{-0.6f, -0.45f, -0.66f}.normalized(), Color::hex(0xe8f0ff), 0.8f};
            o.ambient = Color::hex(0x8794a4);
            o.rainyAmbient = Color::hex(0x474e56);
            o.fogStart = 35;
            o.fogEnd = 400;
            o.rainyFogStart = 20;
            o.rainyFogEnd = 280;
            break;
        default:  // midday: a high sun in a deep blue sky
            break;
    }
    return o;
}

void dressWorld(engine::Scene& scene, engine::Camera* camera, const WorldOptions& options) {
    if (!camera) camera = scene.findObjectOfType<engine::Camera>(true);
    const engine::SkyMaterial clearSky = engine::SkyMaterial::create(options.clearSky, "clear day");
    const engine::SkyMaterial rainySky = engine::SkyMaterial::create(options.rainySky, "rainy day");

    GameObject& world = scene.createObject("WorldLighting");
    auto& lighting = world.addComponent<SceneLighting>();
    lighting.sun = options.sun;
    lighting.fog.enabled = true;
    lighting.fog.start = options.fogStart;
    lighting.fog.end = options.fogEnd;
    lighting.ambient = options.ambient;
    lighting.sky = clearSky;

    // Both effects wait switched off; the weather shows one of them at start.
    GameObject& rain = scene.createObject("RainEffect");
    rain.addComponent<engine::ParticleSystem>().settings = rainDesc(options);
    if (engine::AudioClip clip = clipIfStarted("rain"); clip.valid()) {
        auto& sound = rain.addComponent<engine::AudioSource>();
        sound.clip = clip;
        sound.loop = true;
        sound.volume = 0.6f;
        sound.playOnAwake = true;
    }
    rain.setActive(false);

    // A clear day's clouds drift in the sky itself; the effect only marks that the day is clear.
    GameObject& clear = scene.createObject("ClearDayEffect");
    clear.setActive(false);

    GameObject& overcast = scene.createObject("RainClouds");
    auto& deck = overcast.addComponent<engine::MeshRenderer>();
    deck.mesh = engine::Mesh::create(rainClouds(options.rainCloudHeight, options.rainCloudSpan),
                                     "rain clouds");
    // Unlit and tinted by the rainy sky's horizon, so that they melt into the fog far away.
    Color tint = options.rainySky.horizon;
    deck.material = engine::Material::create(
        {.color = Color(tint.r * 0.95f, tint.g * 0.95f, tint.b * 0.95f), .unlit = true,
         .castsShadow = false},
        "rain clouds");
    overcast.setActive(false);

    GameObject& weatherObject = scene.createObject("WeatherEffcetManager");
    auto& weather = weatherObject.addComponent<WeatherEffcetManager>();
    weather.clearDaySkyBox = clearSky;
    weather.rainyDaySkyBox = rainySky;
    weather.rainEffect = &rain;
    weather.clearDayEffect = &clear;
    weather.rainyDayEffect = &overcast;
    weather.rainyCamera = camera;
    weather.isRainMode = options.isRainMode;
    weather.rainyAmbient = options.rainyAmbient;
    weather.rainySun = options.sun;
    weather.rainySun->intensity = options.rainySunIntensity;
    weather.rainyFog = lighting.fog;
    weather.rainyFog->start = options.rainyFogStart;
    weather.rainyFog->end = options.rainyFogEnd;

    GameObject& follow = scene.createObject("SnowController");
    auto& snow = follow.addComponent<SnowController>();
    snow.Camera = camera;
    snow.RainFallParticleSystem = &rain;

    GameObject& skids = scene.createObject("Skidmarks");
    auto& marks = skids.addComponent<engine::SkidMarks>();
    // Every wheel lays a section every physics step: about ten seconds of track for four cars.
    marks.settings.maxSections = 8192;
    marks.settings.width = 0.24f;
    // Rubber on asphalt rather than paint: every step draws, so the strips are long.
    marks.settings.color = Color(0.06f, 0.06f, 0.06f, 0.5f);

    if (camera) camera->gameObject().addComponent<LayerCullingScript>();
    if (s_photoMode) scene.createObject("ScreenShotTaker").addComponent<ScreenShotTaker>();
}

}  // namespace effects

namespace {
const bool kReset = engine::ProgramReset::add("effects", {}, [] {
    effects::setPhotoMode(false);
    effects::s_carMeshes.clear();
    effects::s_bikeMeshes.clear();
});
}  // namespace

// "Varnok_Levels": every numbered level and the free-drive level, built from the level files in
// assets/levels/. All levels start around the same spot high in the sky and only the current
// one is active, so they may overlap; one fall zone far below catches every one of them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/CameraEffects.h"
#include "effects/Turntable.h"
#include "effects/looks.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/follow.h"
#include "platform/vehicles/vehicle_templates.h"
#include "race/Autopilot.h"
#include "race/CheckPoint.h"
#include "race/CheckPointController.h"
#include "race/HazardHit.h"
#include "race/Level.h"
#include "race/LevelRun.h"
#include "race/LevelsManager.h"
#include "race/Slider.h"
#include "race/Spinner.h"
#include "race/TrackTriggers.h"
#include "race/VehicleSpawner.h"
#include "race/level_data.h"
#include "scenes/player_vehicles.h"
#include "scenes/race_screens.h"
#include "scenes/scenes.h"
#include "state/BestTimes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;
namespace geo = engine::geometry;

namespace scenes {

namespace {

/// Object layers with their own draw distances on the main camera.
constexpr int kLayerScenery = 14;
constexpr int kLayerProps = 16;

/// What the scene builder keeps while it builds: shared meshes and materials.
struct Kit {
    Material road = Material::color(Color::white(), "road");
    Material white = Material::color(Color::hex(0xe8e8e8), "checkpoint");
    Material green = Material::create(
        {.color = Color::hex(0x2ec45a), .emission = Color::hex(0x1a7a35)}, "checkpoint armed");
    Material pillar = Material::color(Color::hex(0x8a8f99), "pillar");
    Material hazard = Material::create(
        {.color = Color::hex(0xe0a21b), .emission = Color::hex(0x3a2600)}, "hazard");
    Material danger = Material::color(Color::hex(0xc4281c), "danger");
    Material crate = Material::color(Color::hex(0xa0703c), "crate");
    Material kit =
        Material::create({.color = Color::white(), .emission = Color::hex(0x601010)}, "health kit");
    Material banner = Material::create(
        {.color = Color::hex(0xffd34d), .emission = Color::hex(0x806000)}, "finish");
    Material marker = Material::create(
        {.color = Color::hex(0x39a0ff), .emission = Color::hex(0x0a3a80)}, "switch");
    Mesh pillarMesh = Mesh::create(geo::cylinder(1.2f, 60, 12, Color::white()), "pillar");
    Mesh kitMesh = Mesh::create(geo::box({1.2f, 1.2f, 1.2f}, Color::hex(0xd62828)), "kit");
    Mesh crateMesh = Mesh::create(geo::box({2, 2, 2}, Color::white()), "crate");
    Mesh arrowMesh = Mesh::create(geo::wedge(0.9f, 0.35f, 1.6f, Color::hex(0x3cff6a)), "arrow");
};

MeshRenderer& draw(GameObject& o, const Mesh& mesh, const Material& material) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

/// The road of one level: every piece in one mesh, drawn and driven on.
void buildTrack(Scene& scene, GameObject& levelObj, const level::TrackLayout& layout, Kit& kit) {
    MeshData all;
    for (const level::PlacedPiece& p : layout.pieces)
        if (!p.isGap) all.append(p.piece.mesh, p.world);
    GameObject& track = scene.createObject("Track", &levelObj);
    draw(track, Mesh::create(all, "track"), kit.road);
    auto tri = std::make_shared<TriangleMesh>();
    tri->positions = all.positions;
    tri->indices = all.indices;
    track.addComponent<MeshCollider>().mesh = std::move(tri);

    // Pillars hold the road up every so often; none under a gap or a loop's top.
    float lastPillar = -1000;
    for (const level::CentrePoint& c : layout.centre) {
        if (c.overGap || c.distance - lastPillar < 70) continue;
        if (c.rotation.up().y < 0.9f) continue;
        lastPillar = c.distance;
        GameObject& pillar = scene.createObject("Pillar", &levelObj);
        pillar.setLayer(kLayerScenery);
        pillar.transform().setPosition(c.position - Vec3(0, 60.7f, 0));
        draw(pillar, kit.pillarMesh, kit.pillar);
    }
}

/// The land far below the sky roads: fields, a lake and a town's blocks, one mesh with no
/// collider (the fall zone ends a run long before anything reaches the ground).
void buildLandBelow(Scene& scene, float groundY) {
    MeshData land;
    land.append(geo::box({4000, 2, 4000}, Color::hex(0x6f9a4c)),
                Mat4::translation({0, groundY - 1, 0}));
    land.append(geo::cylinder(260, 0.5f, 40, Color::hex(0x3d79b8)),
                Mat4::translation({-520, groundY + 0.1f, 380}));
    // A fixed pattern, the same on every load: blocks in a loose grid around the roads.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const Color tones[] = {Color::hex(0xd9d4c7), Color::hex(0xb8c0c8), Color::hex(0xe6dcc3),
                           Color::hex(0x9aa6b2)};
    for (int i = 0; i < 90; ++i) {
        float x = (next() - 0.5f) * 1600, z = (next() - 0.3f) * 1600;
        float w = 12 + next() * 22, h = 10 + next() * 70;
        land.append(geo::box({w, h, w * (0.6f + next() * 0.8f)}, tones[i % 4]),
                    Mat4::translation({x, groundY + h / 2, z}));
    }
    GameObject& ground = scene.createObject("LandBelow");
    draw(ground, Mesh::create(land, "land"), Material::color(Color::white(), "land"));
}

/// A point on the road surface with the road's heading and no roll.
Quat headingAt(const level::CentrePoint& c) {
    Vec3 f = c.rotation.forward();
    f.y = 0;
    if (f.lengthSquared() < 1e-6f) return Quat::identity();
    return Quat::lookRotation(f.normalized());
}

void buildCheckpoints(Scene& scene, GameObject& levelObj, const level::LevelSpec& spec,
                      const level::TrackLayout& layout, Kit& kit) {
    float width = spec.style.roadWidth + 2;
    Mesh gate = Mesh::create(geo::checkpointGate(width, 6, 0.6f, Color::white()), "gate");
    CheckPoint* previous = nullptr;
    for (size_t i = 0; i < spec.checkpoints.size(); ++i) {
        level::CentrePoint c = layout.at(spec.checkpoints[i]);
        GameObject& cp = scene.createObject("CP" + std::to_string(i + 1), &levelObj);
        cp.transform().setPosition(c.position);
        cp.transform().setRotation(c.rotation);
        draw(cp, gate, kit.white);
        auto& trigger = cp.addComponent<SphereCollider>();
        trigger.radius = width / 2 + 1;
        trigger.center = {0, 1.5f, 0};
        trigger.isTrigger = true;
        auto& check = cp.addComponent<CheckPoint>();
        check.isStartPoint = i == 0;
        check.isFinishPoint = i + 1 == spec.checkpoints.size();
        // The aim point and, once passed, the reset point: on the road, facing on.
        GameObject& target = scene.createObject("Target", &levelObj);
        target.transform().setPosition(c.position + c.rotation.up() * 0.5f);
        target.transform().setRotation(headingAt(c));
        check.target = &target;
        if (previous) previous->nextPoint = &cp;
        previous = &check;
    }
    if (!previous) return;
    // Shown on finishing: a glowing arch over the line with a burst of sparks.
    level::CentrePoint end = layout.at(spec.checkpoints.back());
    GameObject& banner = scene.createObject("FinishBanner", &levelObj);
    banner.transform().setPosition(end.position);
    banner.transform().setRotation(end.rotation);
    draw(banner, Mesh::create(geo::arch(width + 2, 9, 0.8f, 1.2f, 12, Color::white()), "arch"),
         kit.banner);
    auto& sparks = banner.addComponent<ParticleSystem>();
    sparks.settings.rate = 120;
    sparks.settings.speedMin = 6;
    sparks.settings.speedMax = 14;
    sparks.settings.spreadDegrees = 50;
    sparks.settings.lifetimeMin = 0.8f;
    sparks.settings.lifetimeMax = 1.6f;
    sparks.settings.gravity = {0, -9, 0};
    sparks.settings.colors = {{0, Color::hex(0xfff2a0)}, {1, Color::hex(0xff5a1f, 0)}};
    sparks.settings.sizeStart = 0.35f;
    sparks.settings.sizeEnd = 0.1f;
    sparks.settings.blend = ParticleBlend::Additive;
    banner.setActive(false);
    previous->nextPoint = &banner;
}

void buildHazard(Scene& scene, GameObject& levelObj, const level::HazardSpec& h,
                 const level::TrackLayout& layout, Kit& kit) {
    level::CentrePoint c = layout.at(h.spot.at);
    Vec3 at = layout.positionOf(h.spot);
    GameObject& root = scene.createObject("Hazard", &levelObj);
    root.transform().setPosition(at);
    root.transform().setRotation(headingAt(c));
    auto hitBox = [&](GameObject& o, Vec3 size) {
        o.addComponent<Rigidbody>().setKinematic(true);
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        o.addComponent<HazardHit>();
    };
    if (h.kind == "pendulum") {
        // A pivot high over the road; the weight swings across it.
        GameObject& pivot = scene.createObject("Pendulum", &root);
        pivot.transform().setLocalPosition({0, h.size + 5, 0});
        auto& swing = pivot.addComponent<Rotator>();
        swing._Angle = h.angle;
        swing._Period = h.period;
        GameObject& arm = scene.createObject("Arm", &pivot);
        arm.transform().setLocalPosition({0, -(h.size + 5) / 2, 0});
        draw(arm, Mesh::create(geo::box({0.3f, h.size + 5, 0.3f}), "arm"), kit.pillar);
        GameObject& weight = scene.createObject("Weight", &pivot);
        weight.transform().setLocalPosition({0, -(h.size + 4), 0});
        draw(weight, Mesh::create(geo::box({h.size, 2, 2}), "weight"), kit.hazard);
        hitBox(weight, {h.size, 2, 2});
        // The frame it hangs from.
        GameObject& beam = scene.createObject("Frame", &root);
        beam.transform().setLocalPosition({0, h.size + 5, 0});
        draw(beam,
             Mesh::create(geo::arch(layout.pieces.empty() ? 12 : 14, h.size + 5.5f, 0.6f, 0.6f, 6),
                          "frame"),
             kit.pillar);
        beam.transform().setLocalPosition({0, 0, 0});
    } else if (h.kind == "slider") {
        GameObject& block = scene.createObject("Slider", &root);
        block.transform().setLocalPosition({0, 1.2f, 0});
        auto& slide = block.addComponent<Slider>();
        slide.reach = h.angle / 10;  // metres either side
        slide.period = h.period;
        draw(block, Mesh::create(geo::box({h.size, 2.4f, 1.5f}), "slider"), kit.danger);
        hitBox(block, {h.size, 2.4f, 1.5f});
    } else if (h.kind == "spinner") {
        GameObject& bar = scene.createObject("Spinner", &root);
        bar.transform().setLocalPosition({0, 0.9f, 0});
        bar.addComponent<Spinner>().degreesPerSecond = h.angle * 2;
        draw(bar, Mesh::create(geo::box({h.size, 0.8f, 0.8f}), "spinner"), kit.hazard);
        hitBox(bar, {h.size, 1.2f, 1.0f});
        GameObject& hub = scene.createObject("Hub", &root);
        draw(hub, Mesh::create(geo::cylinder(0.5f, 1.6f, 10), "hub"), kit.pillar);
    } else {  // block
        GameObject& block = scene.createObject("Block", &root);
        block.transform().setLocalPosition({0, 1, 0});
        draw(block, Mesh::create(geo::box({h.size, 2, 2}), "block"), kit.danger);
        hitBox(block, {h.size, 2, 2});
    }
}

void buildProps(Scene& scene, GameObject& levelObj, const level::LevelSpec& spec,
                const level::TrackLayout& layout, Kit& kit) {
    for (const level::Spot& s : spec.healthKits) {
        GameObject& kitObj = scene.createObject("HealthKit", &levelObj);
        kitObj.transform().setPosition(layout.positionOf(s) + Vec3(0, 1.2f, 0));
        auto& cap = kitObj.addComponent<CapsuleCollider>();
        cap.radius = 1.5f;
        cap.height = 3;
        cap.isTrigger = true;
        auto& health = kitObj.addComponent<HealthKit>();
        health.capCollider = &cap;
        GameObject& inner = scene.createObject("Inner", &kitObj);
        inner.setLayer(kLayerProps);
        draw(inner, kit.kitMesh, kit.kit);
        inner.addComponent<Turntable>();
        health.Inner = &inner;
    }
    for (const level::Spot& s : spec.vanishing) {
        GameObject& crate = scene.createObject("Crate", &levelObj);
        crate.setLayer(kLayerProps);
        level::CentrePoint c = layout.at(s.at);
        crate.transform().setPosition(layout.positionOf(s) + c.rotation.up() * 1.0f);
        crate.transform().setRotation(headingAt(c));
        draw(crate, kit.crateMesh, kit.crate);
        auto& box = crate.addComponent<BoxCollider>();
        box.size = {2.2f, 2.2f, 2.2f};
        box.isTrigger = true;
        crate.addComponent<StartHider>();
    }
    for (const level::Spot& s : spec.rampCameras) {
        level::CentrePoint c = layout.at(s.at);
        GameObject& ramp = scene.createObject("Ramp", &levelObj);
        auto& controller = ramp.addComponent<RampController>();
        // The camera stands off to the side, a little past the take-off, and watches the jump.
        GameObject& cam = scene.createObject("RampCamera", &ramp);
        level::CentrePoint past = layout.at(s.at + 25);
        cam.transform().setPosition(past.position + past.rotation.right() * 22 + Vec3(0, 6, 0));
        auto& camera = cam.addComponent<Camera>();
        camera.depth = 5;
        camera.fieldOfView = 55;
        auto& look = cam.addComponent<LookAtCamera>();
        look.damping = 0;
        controller.camera = &cam;
        controller.smooth = &look;
        GameObject& trigger = scene.createObject("RampTrigger", &levelObj);
        trigger.transform().setPosition(c.position + c.rotation.up() * 1.5f);
        trigger.transform().setRotation(c.rotation);
        auto& box = trigger.addComponent<BoxCollider>();
        box.size = {spec.style.roadWidth + 2, 3, 2};
        box.isTrigger = true;
        trigger.addComponent<RampTrigger>().ramp = &controller;
    }
}

/// A story camera: from ahead of the start, looking back at the car, zooming in.
GameObject& buildStoryCamera(Scene& scene, GameObject& levelObj, const level::TrackLayout& layout) {
    level::CentrePoint start = layout.at(3);
    level::CentrePoint ahead = layout.at(22);
    GameObject& cam = scene.createObject("StoryCamera", &levelObj);
    Vec3 eye = ahead.position + ahead.rotation.right() * 6 + Vec3(0, 4, 0);
    cam.transform().setPosition(eye);
    cam.transform().setRotation(
        Quat::lookRotation((start.position + Vec3(0, 1, 0) - eye).normalized()));
    auto& camera = cam.addComponent<Camera>();
    camera.depth = 10;
    auto& zoom = cam.addComponent<FieldOfViewWithTime>();
    zoom.camera = &camera;
    zoom.StartFielOfView = 55;
    cam.setActive(false);
    return cam;
}

struct BuiltLevel {
    Level* level = nullptr;
    GameObject* object = nullptr;
    level::LevelSpec spec;
    std::shared_ptr<level::TrackLayout> layout;
};

/// A level that this run plays is built whole. The others keep what the run reads of them
/// (the start marker, the story camera, the limits) and no road: they are never shown, and a
/// load does not pay for fifteen tracks it cannot reach.
BuiltLevel buildLevel(Scene& scene, const std::string& file, const std::string& objectName,
                      Kit& kit, bool playedThisRun) {
    BuiltLevel out;
    GameObject& levelObj = scene.createObject(objectName);
    out.object = &levelObj;
    auto spec = level::loadLevel(file);
    if (!spec) {
        // A broken file costs that level only: it shows an empty sky, and the log says why.
        log::error("level file " + file + " cannot be used: " + spec.error());
        levelObj.setActive(false);
        out.level = &levelObj.addComponent<Level>();
        return out;
    }
    out.spec = *spec;
    out.layout = std::make_shared<level::TrackLayout>(level::layoutTrack(out.spec));
    const level::TrackLayout& layout = *out.layout;

    auto& level = levelObj.addComponent<Level>();
    out.level = &level;
    level.time = out.spec.time;
    level.isTimedMission = out.spec.timed;
    level.isSurvivalMission = out.spec.survival;
    level.briefing = out.spec.briefing;

    if (playedThisRun) buildTrack(scene, levelObj, layout, kit);
    level::CentrePoint start = layout.at(4);
    GameObject& marker = scene.createObject("Start", &levelObj);
    marker.transform().setPosition(start.position + start.rotation.up() * 0.2f);
    marker.transform().setRotation(headingAt(start));
    level.LastKnownPosition = &marker;

    if (playedThisRun) {
        buildCheckpoints(scene, levelObj, out.spec, layout, kit);
        for (const level::HazardSpec& h : out.spec.hazards)
            buildHazard(scene, levelObj, h, layout, kit);
        buildProps(scene, levelObj, out.spec, layout, kit);
    }
    if (!out.spec.briefing.empty()) level.storyCamera = &buildStoryCamera(scene, levelObj, layout);
    levelObj.setActive(false);
    return out;
}

/// The motorbike parked on the free level and the trigger that puts the player on it.
void buildVehicleSwitch(Scene& scene, BuiltLevel& free, Kit& kit, BikeSwitcher& switcher) {
    if (!free.spec.vehicleSwitch || !free.layout) return;
    const level::TrackLayout& layout = *free.layout;
    level::Spot spot = *free.spec.vehicleSwitch;
    level::CentrePoint c = layout.at(spot.at);
    GameObject& trigger = scene.createObject("VehicleSwitcher", free.object);
    trigger.transform().setPosition(layout.positionOf(spot) + Vec3(0, 1.5f, 0));
    trigger.transform().setRotation(headingAt(c));
    auto& box = trigger.addComponent<BoxCollider>();
    box.size = {4, 3, 4};
    box.isTrigger = true;
    GameObject& pad = scene.createObject("SwitchPad", &trigger);
    pad.transform().setLocalPosition({0, -1.4f, 0});
    draw(pad, Mesh::create(geo::cylinder(2.2f, 0.15f, 20), "pad"), kit.marker);
    level::Spot beside{spot.at + 6, spot.side};
    GameObject& bike = instantiate(
        scene, motorbikeTemplate(effects::bikeVisuals(Color::hex(0x2d6cdf))),
        layout.positionOf(beside) + Vec3(0, 0.8f, 0), headingAt(layout.at(beside.at)), free.object);
    if (auto* control = bike.getComponent<BikeController>()) control->setEnabled(false);
    trigger.addComponent<VehicleSwitcher>().currentCarController = &bike;
    switcher.bikes.push_back(nullptr);  // the player's vehicle, set once it is spawned
    switcher.bikes.push_back(&bike);
}

}  // namespace

namespace {

/// One selectable vehicle: the car template with its look, the guide arrow, and the top speed
/// that the garage's stats give it.
Template playerVehicle(int id, Kit& kit) {
    Template car = carTemplate(playerCarOptions(id));
    Mesh arrow = kit.arrowMesh;
    Material green = kit.green;
    return {car.name, [car, id, arrow, green](GameObject& root) {
                car.build(root);
                applyGarageStats(root, id);
                GameObject& guide = root.scene().createObject("GuideArrow", &root);
                guide.transform().setLocalPosition({0, 2.6f, 0});
                guide.addComponent<Helper>();
                GameObject& mesh = guide.scene().createObject("Arrow", &guide);
                auto& r = mesh.addComponent<MeshRenderer>();
                r.mesh = arrow;
                r.material = green;
            }};
}

}  // namespace

void startLevelDirectly() {
    LevelRun::directStart = true;
}

void buildLevelScene(Scene& scene) {
    ensureRunServices(scene);
    Kit kit;

    auto& cpcObj = scene.createObject("CheckPointController");
    auto& cpc = cpcObj.addComponent<CheckPointController>();
    auto& pick = cpcObj.addComponent<AudioSource>();
    pick.clip = Audio::clip("pick");
    cpc.pickAudioSource = &pick;

    // The levels first, inactive; the manager activates the one of this run when it is created.
    const bool freeMode = MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE;
    const int levelCount = level::numberedLevelCount();
    std::vector<BuiltLevel> levels;
    for (int n = 1; n <= levelCount; ++n) {
        bool played = !freeMode && n == MConstants::CurrentLevelNumber;
        levels.push_back(buildLevel(scene, level::numberedLevelFile(n), "Level" + std::to_string(n),
                                    kit, played));
    }
    BuiltLevel free = buildLevel(scene, "free", "FreeModeLevel", kit, freeMode);

    auto& lmObj = scene.createObject("LevelsManager");
    auto& lm = lmObj.addComponent<LevelsManager>();
    lm.greenCheckPointMaterial = kit.green;
    lm.freeModeLevel = free.object;
    for (BuiltLevel& b : levels) lm.Levels.push_back(b.level);

    // One fall zone under everything.
    float lowest = 1e9f;
    for (const BuiltLevel& b : levels)
        if (b.layout)
            for (const level::CentrePoint& c : b.layout->centre)
                lowest = std::min(lowest, c.position.y);
    if (free.layout)
        for (const level::CentrePoint& c : free.layout->centre)
            lowest = std::min(lowest, c.position.y);
    if (lowest > 1e8f) lowest = 0;
    buildLandBelow(scene, lowest - 150);
    GameObject& fall = scene.createObject("FallZone");
    fall.transform().setPosition({0, lowest - 45, 0});
    auto& fallBox = fall.addComponent<BoxCollider>();
    fallBox.size = {6000, 20, 6000};
    fallBox.isTrigger = true;
    fall.addComponent<FallController>();

    // The camera that follows the player (car or bike) and hands over on a vehicle switch.
    GameObject& camObj = scene.createObject("MainCamera");
    camObj.setTag("MainCamera");
    auto& camera = camObj.addComponent<Camera>();
    camera.farClipPlane = 900;
    auto& follow = camObj.addComponent<BikeCamera>();
    follow.distance = 7;
    follow.height = 2.8f;
    auto& switcher = camObj.addComponent<BikeSwitcher>();
    switcher.camera = &follow;
    buildVehicleSwitch(scene, free, kit, switcher);

    auto& spawnerObj = scene.createObject("VehicleSpawner");
    auto& spawner = spawnerObj.addComponent<VehicleSpawner>();
    for (int v = 1; v <= kVehicleCount; ++v)
        spawner.selectableVehicles.push_back(playerVehicle(v, kit));
    spawner.bikeCam = &follow;
    spawner.selectedBehaviorIndex = CarController::behaviorPreset;
    // Free driving starts on the marker of any level whose start lies on the free track.
    if (free.layout)
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].level && levels[i].level->LastKnownPosition) {
                Vec3 p = levels[i].level->LastKnownPosition->transform().position();
                size_t k = free.layout->nearest(p);
                if (distance(free.layout->centre[k].position, p) < 3)
                    spawner.freeModeLevels.push_back(int(i));
            }

    const BuiltLevel* current = nullptr;
    if (freeMode)
        current = &free;
    else if (MConstants::CurrentLevelNumber >= 1 && MConstants::CurrentLevelNumber <= levelCount)
        current = &levels[static_cast<size_t>(MConstants::CurrentLevelNumber - 1)];

    // A numbered level raced to its finish keeps a best time and a ghost; free driving and a
    // survival mission, which always lasts its limit, keep none.
    RaceScreenOptions screens;
    if (current && current->layout) {
        screens.extras.track = current->layout;
        if (!freeMode && !current->spec.survival && !current->spec.checkpoints.empty())
            screens.extras.recordKey = BestTimes::levelKey(MConstants::CurrentLevelNumber);
    }
    for (int v = 1; v <= kVehicleCount; ++v) screens.extras.ghostLooks.push_back(ghostCar(v));
    buildRaceScreens(scene, &spawner, screens);
    effects::dressWorld(scene, &camera);

    // The run's glue, and the autopilot when asked for.
    auto& runObj = scene.createObject("LevelRun");
    auto& run = runObj.addComponent<LevelRun>();
    run.switcher = &switcher;
    if (current && current->layout) {
        run.layout = current->layout;
        bool finishes = !current->spec.checkpoints.empty();
        run.stopAt =
            finishes ? current->spec.checkpoints.back() + 20 : current->layout->length - 25;
    }
    if (Autopilot::enabled) run.autopilot = &runObj.addComponent<Autopilot>();
}

}  // namespace scenes

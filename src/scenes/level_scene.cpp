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
#include "scenes/track_dressing.h"
#include "state/BestTimes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;
namespace geo = engine::geometry;

namespace scenes {

namespace {

/// Object layers with their own draw distances on the main camera.
constexpr int kLayerProps = 16;

/// A red box with a white cross standing out of every side: a health kit seen from any angle.
MeshData healthKitShape() {
    MeshData m = geo::box({1.2f, 1.2f, 1.2f}, Color::hex(0xd62828));
    const Color white = Color::hex(0xffffff);
    m.append(geo::box({0.9f, 0.28f, 1.26f}, white));
    m.append(geo::box({0.28f, 0.9f, 1.26f}, white));
    m.append(geo::box({1.26f, 0.28f, 0.9f}, white));
    m.append(geo::box({1.26f, 0.9f, 0.28f}, white));
    return m;
}

/// A wooden crate: planks in two browns and a darker frame round its edges.
MeshData crateShape() {
    MeshData m = geo::stripedBox({2, 2, 2}, Color::hex(0xb07a3e), Color::hex(0x966530), 0.5f);
    const Color frame = Color::hex(0x5e3d1c);
    for (float y : {-0.92f, 0.92f})
        for (float z : {-0.92f, 0.92f})
            m.append(geo::box({2.06f, 0.2f, 0.2f}, frame), Mat4::translation({0, y, z}));
    for (float x : {-0.92f, 0.92f})
        for (float y : {-0.92f, 0.92f})
            m.append(geo::box({0.2f, 0.2f, 2.06f}, frame), Mat4::translation({x, y, 0}));
    return m;
}

/// Black and yellow bands: what hurts.
MeshData warningBox(Vec3 size) {
    return geo::stripedBox(size, Color::hex(0xf2b705), Color::hex(0x1c1c1c), 0.6f);
}
/// Red and white bands: what blocks the way.
MeshData barrierBox(Vec3 size) {
    return geo::stripedBox(size, Color::hex(0xd8261c), Color::hex(0xf4f4f0), 0.8f);
}

/// What the scene builder keeps while it builds: shared meshes and materials.
struct Kit {
    TrackMaterials track = TrackMaterials::make();
    // Checkpoint gates in chequers: white while ahead, green once armed.
    Material white = Material::create(
        {.color = Color::hex(0xf4f4f4), .texture = SurfaceTexture::Gate, .textureScale = 2.4f},
        "checkpoint");
    Material green = Material::create({.color = Color::hex(0x2ec45a),
                                       .emission = Color::hex(0x1a7a35),
                                       .texture = SurfaceTexture::Gate,
                                       .textureScale = 2.4f},
                                      "checkpoint armed");
    Material frame = Material::create(
        {.color = Color::hex(0x9aa1ab), .texture = SurfaceTexture::Metal, .textureScale = 2},
        "hazard frame");
    // Hazards carry their warning stripes in vertex colours and glow a little, so that they
    // stand out against the road even in fog and rain.
    Material hazard =
        Material::create({.color = Color::white(), .emission = Color::hex(0x2a1a00)}, "hazard");
    Material crate = Material::color(Color::white(), "crate");
    Material kit = Material::create(
        {.color = Color::white(), .emission = Color::hex(0x7a1a1a), .castsShadow = false},
        "health kit");
    Material banner = Material::create(
        {.color = Color::hex(0xffd34d), .emission = Color::hex(0x806000)}, "finish");
    Material marker = Material::create(
        {.color = Color::hex(0x39a0ff), .emission = Color::hex(0x0a3a80)}, "switch");
    Material glow = Material::create({.color = Color::hex(0xff8a8a),
                                      .emission = Color::hex(0xff5050),
                                      .unlit = true,
                                      .castsShadow = false},
                                     "health kit glow");
    Mesh kitMesh = Mesh::create(healthKitShape(), "kit");
    Mesh glowMesh = Mesh::create(geo::cylinder(1.5f, 0.04f, 16), "kit glow");
    Mesh crateMesh = Mesh::create(crateShape(), "crate");
    Mesh arrowMesh = Mesh::create(geo::wedge(0.9f, 0.35f, 1.6f, Color::hex(0x3cff6a)), "arrow");
};

MeshRenderer& draw(GameObject& o, const Mesh& mesh, const Material& material) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

/// A point on the road surface with the road's heading and no roll.
Quat headingAt(const level::CentrePoint& c) {
    Vec3 f = c.rotation.forward();
    f.y = 0;
    if (f.lengthSquared() < 1e-6f) return Quat::identity();
    return Quat::lookRotation(f.normalized());
}

/// The centre line of a level's road as the dressing reads it: rails stand along the ordinary
/// pieces and not over gaps, on narrow beams or round loops.
std::vector<RoadPoint> roadPoints(const level::LevelSpec& spec, const level::TrackLayout& layout) {
    std::vector<RoadPoint> out;
    size_t k = 0;
    for (size_t j = 0; j < layout.pieces.size() && j < spec.track.size(); ++j) {
        using K = level::PieceSpec::Kind;
        K kind = spec.track[j].kind;
        bool railed = kind != K::Gap && kind != K::Beam && kind != K::Loop;
        size_t n = layout.pieces[j].piece.path.size();
        size_t count = j == 0 ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < count && k < layout.centre.size(); ++i, ++k) {
            const level::CentrePoint& c = layout.centre[k];
            out.push_back({c.position, c.rotation, c.distance, railed && !c.overGap});
        }
    }
    return out;
}

/// The road of one level: every piece in one mesh, driven on, drawn by surface; rails, lamps
/// and banners along it.
void buildTrack(Scene& scene, GameObject& levelObj, const level::LevelSpec& spec,
                const level::TrackLayout& layout, Kit& kit) {
    MeshData all;
    for (const level::PlacedPiece& p : layout.pieces)
        if (!p.isGap) all.append(p.piece.mesh, p.world);
    GameObject& track = drawRoad(scene, &levelObj, "Track", all, spec.style, kit.track);
    auto tri = std::make_shared<TriangleMesh>();
    tri->positions = all.positions;
    tri->indices = all.indices;
    track.addComponent<MeshCollider>().mesh = std::move(tri);

    DressingOptions dressing;
    dressing.railOffset = spec.style.roadWidth * 0.5f + spec.style.kerbWidth + 0.25f;
    // A pair of banners in view of the start, and one before the first gate.
    dressing.bannersAt = {22};
    if (!spec.checkpoints.empty() && spec.checkpoints.front() > 40)
        dressing.bannersAt.push_back(spec.checkpoints.front() - 12);
    GameObject& dress = scene.createObject("Dressing", &levelObj);
    dressRoad(scene, dress, roadPoints(spec, layout), dressing, kit.track);
}

/// Supports from the land below up to the road's underside every so often, with a wide head
/// under the slab; none under a gap, a tilted stretch or where a lower road passes beneath.
/// Merged into one object per stretch of road.
void buildSupports(Scene& scene, GameObject& levelObj, const level::LevelSpec& spec,
                   const level::TrackLayout& layout, float groundY, Kit& kit) {
    const float spacing = 70, chunk = 280;
    MeshData column = geo::cylinder(1.2f, 1, 8, Color::white());
    MeshData head = geo::box({3.4f, 1.2f, 2.6f}, Color::white());
    std::vector<MeshData> parts;
    float lastPillar = -1000;
    for (const level::CentrePoint& c : layout.centre) {
        if (c.overGap || c.distance - lastPillar < spacing) continue;
        if (c.rotation.up().y < 0.9f) continue;
        float top = c.position.y - spec.style.thickness;
        bool blocked = false;
        for (const level::CentrePoint& o : layout.centre) {
            float dx = o.position.x - c.position.x, dz = o.position.z - c.position.z;
            if (o.position.y < top - 2 && dx * dx + dz * dz < 100) {
                blocked = true;
                break;
            }
        }
        if (blocked) continue;
        lastPillar = c.distance;
        auto index = static_cast<size_t>(c.distance / chunk);
        if (parts.size() <= index) parts.resize(index + 1);
        float height = top - groundY;
        parts[index].append(column, Mat4::trs({c.position.x, groundY + height * 0.5f, c.position.z},
                                              Quat::identity(), {1, height, 1}));
        parts[index].append(head, Mat4::trs(c.position + Vec3(0, -spec.style.thickness - 0.6f, 0),
                                            headingAt(c), Vec3::one()));
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].triangleCount() == 0) continue;
        GameObject& o = scene.createObject("Supports" + std::to_string(i + 1), &levelObj);
        draw(o, Mesh::create(std::move(parts[i]), o.name()), kit.track.concrete);
    }
}

/// The land far below the sky roads: a wide plain painted with fields, roads, rivers and towns,
/// some hills and a town's blocks under the roads, three meshes with no collider (the fall zone
/// ends a run long before anything reaches the ground).
void buildLandBelow(Scene& scene, float groundY, const Kit& kit) {
    GameObject& ground = scene.createObject("LandBelow");
    draw(ground, Mesh::create(geo::box({4000, 2, 4000}, Color::hex(0xd2e2bc)), "land"),
         Material::create({.texture = SurfaceTexture::Land, .textureScale = 360}, "land"));
    ground.transform().setPosition({0, groundY - 1, 0});

    // A fixed pattern, the same on every load.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    MeshData blocks;
    const Color tones[] = {Color::hex(0xd9d4c7), Color::hex(0xb8c0c8), Color::hex(0xe6dcc3),
                           Color::hex(0x9aa6b2)};
    for (int i = 0; i < 90; ++i) {
        float x = (next() - 0.5f) * 1600, z = (next() - 0.3f) * 1600;
        float w = 12 + next() * 22, h = 10 + next() * 70;
        blocks.append(geo::box({w, h, w * (0.6f + next() * 0.8f)}, tones[i % 4]),
                      Mat4::translation({x, groundY + h / 2, z}));
    }
    GameObject& town = scene.createObject("Town");
    draw(town, Mesh::create(std::move(blocks), "town"), kit.track.concrete);

    // Rolling hills round the town, low enough to stay far under the fall zone.
    MeshData hills;
    const Color greens[] = {Color::hex(0xd8e6c0), Color::hex(0xc4d8a8), Color::hex(0xe4e8c8)};
    for (int i = 0; i < 14; ++i) {
        float a = static_cast<float>(i) * 2.3999632f;  // golden angle: spread all round
        float r = 500 + next() * 900;
        float radius = 120 + next() * 180, height = 25 + next() * 45;
        hills.append(geo::hill(radius, height, 10, 3, greens[i % 3]),
                     Mat4::translation({std::cos(a) * r, groundY - 2, std::sin(a) * r}));
    }
    GameObject& hillObj = scene.createObject("Hills");
    draw(hillObj, Mesh::create(std::move(hills), "hills"),
         Material::create({.texture = SurfaceTexture::Grass, .textureScale = 24}, "hills"));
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

    // The arch that always stands over the finish line, wider and taller than the one that
    // lights up on finishing.
    GameObject& holder = scene.createObject("Finish", &levelObj);
    holder.transform().setPosition(end.position);
    holder.transform().setRotation(end.rotation);
    finishArch(scene, &holder, width + 4.4f, 10.4f, kit.track);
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
        draw(arm, Mesh::create(geo::box({0.3f, h.size + 5, 0.3f}), "arm"), kit.frame);
        GameObject& weight = scene.createObject("Weight", &pivot);
        weight.transform().setLocalPosition({0, -(h.size + 4), 0});
        draw(weight, Mesh::create(warningBox({h.size, 2, 2}), "weight"), kit.hazard);
        hitBox(weight, {h.size, 2, 2});
        // The frame it hangs from.
        GameObject& beam = scene.createObject("Frame", &root);
        beam.transform().setLocalPosition({0, h.size + 5, 0});
        draw(beam,
             Mesh::create(geo::arch(layout.pieces.empty() ? 12 : 14, h.size + 5.5f, 0.6f, 0.6f, 6),
                          "frame"),
             kit.frame);
        beam.transform().setLocalPosition({0, 0, 0});
    } else if (h.kind == "slider") {
        GameObject& block = scene.createObject("Slider", &root);
        block.transform().setLocalPosition({0, 1.2f, 0});
        auto& slide = block.addComponent<Slider>();
        slide.reach = h.angle / 10;  // metres either side
        slide.period = h.period;
        draw(block, Mesh::create(barrierBox({h.size, 2.4f, 1.5f}), "slider"), kit.hazard);
        hitBox(block, {h.size, 2.4f, 1.5f});
    } else if (h.kind == "spinner") {
        GameObject& bar = scene.createObject("Spinner", &root);
        bar.transform().setLocalPosition({0, 0.9f, 0});
        bar.addComponent<Spinner>().degreesPerSecond = h.angle * 2;
        draw(bar, Mesh::create(warningBox({h.size, 0.8f, 0.8f}), "spinner"), kit.hazard);
        hitBox(bar, {h.size, 1.2f, 1.0f});
        GameObject& hub = scene.createObject("Hub", &root);
        draw(hub, Mesh::create(geo::cylinder(0.5f, 1.6f, 10), "hub"), kit.frame);
    } else {  // block
        GameObject& block = scene.createObject("Block", &root);
        block.transform().setLocalPosition({0, 1, 0});
        draw(block, Mesh::create(barrierBox({h.size, 2, 2}), "block"), kit.hazard);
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
        // A glowing disc on the road beneath, seen from afar; it goes with the kit.
        GameObject& glow = scene.createObject("Glow", &inner);
        glow.setLayer(kLayerProps);
        glow.transform().setLocalPosition({0, -1.12f, 0});
        draw(glow, kit.glowMesh, kit.glow);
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
    bool played = false;  ///< built whole: road, dressing, checkpoints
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

    if (playedThisRun) buildTrack(scene, levelObj, out.spec, layout, kit);
    level::CentrePoint start = layout.at(4);
    GameObject& marker = scene.createObject("Start", &levelObj);
    marker.transform().setPosition(start.position + start.rotation.up() * 0.2f);
    marker.transform().setRotation(headingAt(start));
    level.LastKnownPosition = &marker;

    out.played = playedThisRun;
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
    float lowest = 1e9f, highest = -1e9f;
    auto reach = [&](const BuiltLevel& b) {
        if (!b.layout) return;
        for (const level::CentrePoint& c : b.layout->centre) {
            lowest = std::min(lowest, c.position.y);
            if (b.played) highest = std::max(highest, c.position.y);  // the rain's clouds
        }
    };
    for (const BuiltLevel& b : levels) reach(b);
    reach(free);
    if (lowest > 1e8f) lowest = 0;
    if (highest < -1e8f) highest = lowest;
    const float groundY = lowest - 150;
    buildLandBelow(scene, groundY, kit);
    if (free.played) buildSupports(scene, *free.object, free.spec, *free.layout, groundY, kit);
    for (BuiltLevel& b : levels)
        if (b.played) buildSupports(scene, *b.object, b.spec, *b.layout, groundY, kit);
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
    // Each track set has its own light; nothing past the fog's end shows.
    const int environment = PlayerDataController::Instance
                                ? PlayerDataController::Instance->playerData.CurrentEnvironment
                                : 1;
    effects::WorldOptions world = effects::worldForEnvironment(environment);
    world.rainCloudHeight = highest + 45;
    camera.farClipPlane = world.fogEnd + 20;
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
    effects::dressWorld(scene, &camera, world);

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

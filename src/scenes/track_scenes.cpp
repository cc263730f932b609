// "Race_Track_01" and "Race_Track_02-2": elevated circuits laid from track pieces 30 metres above
// a ground plane with buildings and trees, raced in laps.
//
// The lap race around the finish line, in the order a car meets it:
//   checker (s - 8 m)   FinishPointMechanism, the checker: arms the crossing, removes the hurdle
//   guard   (s - 5 m .. s + 1 m)  FinishLineController: a player entering it unarmed blows up the
//                       crates beside the line; while armed inside it, the beacon goes out
//   line    (s .. s + 1 m)  FinishPointMechanism, the line: counts the player's (armed) laps and
//                       every AI car's
// The player starts just short of the checker and the AI cars start past the line. The player's
// first crossing then comes at once and counts, and an AI car's lap counter already stands at 1
// when it starts, so both race the same two full laps.
#include "scenes/track_scenes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "effects/BurstOnShow.h"
#include "effects/looks.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_templates.h"
#include "race/BikeRun.h"
#include "race/CheckPointController.h"
#include "race/CircuitPath.h"
#include "race/HudMenuManager.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "race/RaceStandings.h"
#include "race/ResetZone.h"
#include "race/ReviveMenuManager.h"
#include "race/TrackTriggers.h"
#include "race/VehicleSpawner.h"
#include "scenes/player_vehicles.h"
#include "scenes/race_screens.h"
#include "scenes/scenes.h"
#include "scenes/track_dressing.h"
#include "scenes/ui_kit.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;
namespace geo = engine::geometry;

namespace scenes {

namespace {

constexpr float kTrackHeight = 30;  // metres from the ground to the road

AudioClip clipIfStarted(const char* name) {
    return Audio::started() ? Audio::clip(name) : AudioClip{};
}

std::shared_ptr<TriangleMesh> triangles(const MeshData& m) {
    auto t = std::make_shared<TriangleMesh>();
    t->positions = m.positions;
    t->indices = m.indices;
    return t;
}

/// Lays `pieces` end to end from a start pose, one drawn and solid object per piece (its
/// asphalt), the kerbs and the slab's sides of the whole lap merged into one object each, and
/// returns the centre line.
std::shared_ptr<CircuitPath> layCircuit(Scene& scene, GameObject& parent,
                                        const std::vector<geo::TrackPiece>& pieces, Vec3 start,
                                        Quat heading, const geo::TrackStyle& style,
                                        const TrackMaterials& materials) {
    auto path = std::make_shared<CircuitPath>();
    Vec3 pos = start;
    Quat rot = heading;
    int n = 0;
    MeshData kerbs, underside;
    for (const geo::TrackPiece& piece : pieces) {
        GameObject& o = scene.createObject("Piece" + std::to_string(++n), &parent);
        o.transform().setPosition(pos);
        o.transform().setRotation(rot);
        geo::TrackSurfaces parts = geo::splitTrackSurfaces(piece.mesh, style);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = Mesh::create(std::move(parts.road), o.name());
        r.material = materials.road;
        Mat4 world = Mat4::trs(pos, rot, Vec3::one());
        kerbs.append(parts.kerbs, world);
        underside.append(parts.underside, world);
        o.addComponent<MeshCollider>().mesh = triangles(piece.mesh);
        for (const geo::TrackPose& p : piece.path)
            path->add({pos + rot * p.position, (rot * p.rotation).normalized()});
        pos = pos + rot * piece.endPosition;
        rot = (rot * piece.endRotation).normalized();
    }
    for (auto [name, mesh, material] :
         {std::tuple{"Kerbs", &kerbs, &materials.kerb},
          std::tuple{"Underside", &underside, &materials.underside}}) {
        GameObject& o = scene.createObject(name, &parent);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = Mesh::create(std::move(*mesh), name);
        r.material = *material;
    }
    float gap = distance(pos, start);
    if (gap > 0.05f) log::warn("circuit does not close: " + std::to_string(gap) + " m apart");
    return path;
}

/// Pillars from the ground up to the underside of level road, every `spacing` metres.
MeshData pillars(const CircuitPath& path, float spacing, float thickness, Color colour) {
    MeshData out;
    MeshData unit = geo::cylinder(0.8f, 1, 10, colour, 3);
    for (float s = spacing * 0.5f; s < path.length(); s += spacing) {
        geo::TrackPose p = path.at(s);
        if (p.rotation.up().y < 0.98f) continue;
        float top = p.position.y - thickness;
        if (top <= 1) continue;
        out.append(unit, Mat4::trs({p.position.x, top * 0.5f, p.position.z}, Quat::identity(),
                                   {1, top, 1}));
    }
    return out;
}

/// A small deterministic random stream, so the scenery is the same in every run.
class Scatter {
  public:
    explicit Scatter(uint32_t seed) : seed_(seed) {}
    float next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }

  private:
    uint32_t seed_;
};

/// True when `p` lies within `margin` metres (in plan) of the circuit's centre line.
bool nearTrack(const CircuitPath& path, Vec3 p, float margin) {
    for (const geo::TrackPose& pose : path.poses()) {
        float dx = pose.position.x - p.x, dz = pose.position.z - p.z;
        if (dx * dx + dz * dz < margin * margin) return true;
    }
    return false;
}

/// A quad facing along `normal`, whichever way its corners go round.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Color colour) {
    if (dot(cross(b - a, c - a), normal) < 0) std::swap(b, d);
    uint32_t ia = m.addVertex(a, normal, colour), ib = m.addVertex(b, normal, colour);
    uint32_t ic = m.addVertex(c, normal, colour), id = m.addVertex(d, normal, colour);
    m.addTriangle(ia, ib, ic);
    m.addTriangle(ia, ic, id);
}

/// A tower standing on its origin: walls in bands (a floor of wall, then a strip of windows)
/// and a flat roof. Bands share no faces, so nothing inside is ever drawn.
MeshData tower(float w, float d, float h, Color wall, Color windows) {
    MeshData m;
    const float x = w * 0.5f, z = d * 0.5f;
    for (float y = 0, band = 0; y < h; ++band) {
        bool glass = static_cast<int>(band) % 2 == 1;
        float top = std::min(h, y + (glass ? 1.3f : (y == 0 ? 4.4f : 3.2f)));
        Color c = glass ? windows : wall;
        addQuad(m, {-x, y, z}, {x, y, z}, {x, top, z}, {-x, top, z}, {0, 0, 1}, c);
        addQuad(m, {x, y, -z}, {-x, y, -z}, {-x, top, -z}, {x, top, -z}, {0, 0, -1}, c);
        addQuad(m, {x, y, z}, {x, y, -z}, {x, top, -z}, {x, top, z}, {1, 0, 0}, c);
        addQuad(m, {-x, y, -z}, {-x, y, z}, {-x, top, z}, {-x, top, -z}, {-1, 0, 0}, c);
        y = top;
    }
    addQuad(m, {-x, h, -z}, {x, h, -z}, {x, h, z}, {-x, h, z}, {0, 1, 0}, wall);
    return m;
}

/// Meshes merged per square cell of a grid centred on the origin: few draw calls, and a cell
/// out of view (or, on a layer with a cull distance, too far) is skipped whole.
class CellGrid {
  public:
    CellGrid(float cell, int count) : cell_(cell), count_(count), meshes_(size_t(count * count)) {}
    MeshData& at(Vec3 p) {
        auto index = [&](float v) {
            return std::clamp(static_cast<int>(std::floor(v / cell_ + count_ * 0.5f)), 0,
                              count_ - 1);
        };
        return meshes_[static_cast<size_t>(index(p.z) * count_ + index(p.x))];
    }
    void build(Scene& scene, GameObject& parent, const std::string& name, const Material& material,
               int layer) {
        for (size_t i = 0; i < meshes_.size(); ++i) {
            if (meshes_[i].triangleCount() == 0) continue;
            GameObject& o = scene.createObject(name + std::to_string(i + 1), &parent);
            o.setLayer(layer);
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = Mesh::create(std::move(meshes_[i]), o.name());
            r.material = material;
        }
    }

  private:
    float cell_;
    int count_;
    std::vector<MeshData> meshes_;
};

/// Ground, buildings and trees around a circuit. Buildings are merged per 160 m cell and drawn
/// out to the fog; trees per 40 m cell on the camera's 120 m layer (14), since beyond that they
/// are a few fogged pixels each.
void buildScenery(Scene& scene, const CircuitPath& path, uint32_t seed, Color grass,
                  const TrackMaterials& materials) {
    GameObject& root = scene.createObject("Scenery");
    Material white = Material::color(Color::white(), "scenery");
    Material lawn = Material::create(
        {.color = Color(0.5f + 0.5f * grass.r, 0.5f + 0.5f * grass.g, 0.5f + 0.5f * grass.b),
         .texture = SurfaceTexture::Grass,
         .textureScale = 10},
        "ground");

    GameObject& ground = scene.createObject("Ground", &root);
    ground.transform().setPosition({0, -1, 0});
    auto& gr = ground.addComponent<MeshRenderer>();
    gr.mesh = Mesh::create(geo::box({3000, 2, 3000}), "Ground");
    gr.material = lawn;
    ground.addComponent<BoxCollider>().size = {3000, 2, 3000};

    CellGrid buildings(160, 5), trees(40, 20);
    Scatter rnd(seed);
    const Color facades[] = {Color::hex(0xc9c1b3), Color::hex(0x8e99a6), Color::hex(0xa8795a),
                             Color::hex(0x6c7f94), Color::hex(0xd8d2c4), Color::hex(0x55606e)};
    const float half = 390;
    for (int i = 0; i < 60; ++i) {
        Vec3 p{rnd.range(-half, half), 0, rnd.range(-half, half)};
        if (nearTrack(path, p, 40)) continue;
        float w = rnd.range(10, 24), d = rnd.range(10, 24), h = rnd.range(12, 60);
        Color c = facades[static_cast<size_t>(rnd.next() * 5.99f)];
        Quat yaw = Quat::angleAxis(rnd.range(0, 90), Vec3::up());
        MeshData& m = buildings.at(p);
        m.append(tower(w, d, h, c, Color::hex(0x2b3b4e)), Mat4::trs(p, yaw, Vec3::one()));
        m.append(geo::box({w * 0.5f, 2.5f, d * 0.5f}, Color::hex(0x3d4148)),
                 Mat4::trs(p + Vec3{0, h + 1.25f, 0}, yaw, Vec3::one()));
    }
    MeshData trunk = geo::box({0.6f, 3.5f, 0.6f}, Color::hex(0x6b4a2e));
    MeshData crown = geo::box({3.4f, 3.8f, 3.4f}, Color::hex(0x3f7a34));
    // Trees where they are seen: in the infield and in a belt round the circuit.
    for (int i = 0; i < 600; ++i) {
        Vec3 p{rnd.range(-half, half), 0, rnd.range(-half, half)};
        if (nearTrack(path, p, 12) || !nearTrack(path, p, 110)) continue;
        float s = rnd.range(0.8f, 1.5f);
        Quat yaw = Quat::angleAxis(rnd.range(0, 90), Vec3::up());
        MeshData& m = trees.at(p);
        m.append(trunk, Mat4::trs(p + Vec3{0, 1.75f * s, 0}, yaw, Vec3::one() * s));
        m.append(crown, Mat4::trs(p + Vec3{0, 5.0f * s, 0}, yaw, Vec3::one() * s));
    }
    buildings.build(scene, root, "Buildings", materials.concrete, 0);
    trees.build(scene, root, "Trees", white, 14);
}

GameObject& meshObject(Scene& scene, const std::string& name, GameObject* parent, MeshData mesh,
                       const Material& material) {
    GameObject& o = scene.createObject(name, parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = Mesh::create(std::move(mesh), name);
    r.material = material;
    return o;
}

/// A box trigger `width` metres across the road and `depth` metres along it, centred on the
/// centre line at distance `s`, 5 m tall.
GameObject& roadTrigger(Scene& scene, const std::string& name, const CircuitPath& path, float s,
                        float width, float depth) {
    GameObject& o = scene.createObject(name);
    geo::TrackPose p = path.at(s);
    o.transform().setPosition(p.position + p.rotation * Vec3{0, 2.5f, 0});
    o.transform().setRotation(p.rotation);
    auto& box = o.addComponent<BoxCollider>();
    box.size = {width, 5, depth};
    box.isTrigger = true;
    return o;
}

/// An empty object on the road: a start marker or a reset point, one metre up.
GameObject& marker(Scene& scene, const std::string& name, const CircuitPath& path, float s,
                   float side, GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    geo::TrackPose p = path.at(s);
    o.transform().setPosition(p.position + p.rotation * Vec3{side, 1, 0});
    o.transform().setRotation(p.rotation);
    return o;
}

// ---- the parts both scenes share ----

/// The level manager with one circuit level that stands for every level number (a stand-alone
/// track has one start, whatever level the menus last chose), the checkpoint controller that
/// holds the reset point, and the fall zone under the track.
Level& raceLevel(Scene& scene, GameObject& startMarker, float starsTime) {
    auto& cpc = scene.createObject("CheckPointController").addComponent<CheckPointController>();
    auto& pick = cpc.gameObject().addComponent<AudioSource>();
    pick.clip = clipIfStarted("pick");
    cpc.pickAudioSource = &pick;

    GameObject& levelObj = scene.createObject("Circuit");
    auto& level = levelObj.addComponent<Level>();
    level.LastKnownPosition = &startMarker;
    level.time = starsTime;
    startMarker.transform().setParent(&levelObj.transform(), true);

    auto& lm = scene.createObject("LevelsManager").addComponent<LevelsManager>();
    lm.Levels.assign(20, &level);  // the spawner reads levels up to 20
    lm.freeModeLevel = &levelObj;
    lm.greenCheckPointMaterial = Material::color(Color::hex(0x30d050), "green");

    GameObject& fall = scene.createObject("FallZone");
    fall.transform().setPosition({0, kTrackHeight - 14, 0});
    auto& box = fall.addComponent<BoxCollider>();
    box.size = {4000, 6, 4000};
    box.isTrigger = true;
    fall.addComponent<FallController>();
    return level;
}

/// The gantry, the checker, the guard and the line at `s`, paddocks on both sides, and the
/// crates that the guard blows up on a wrong crossing.
void buildFinish(Scene& scene, const CircuitPath& path, float s, float roadWidth,
                 const TrackMaterials& materials, std::vector<GameObject*> resetPoints) {
    const Material white = Material::color(Color::white(), "finish");
    geo::TrackPose p = path.at(s);
    GameObject& gantry = scene.createObject("FinishGantry");
    gantry.transform().setPosition(p.position);
    gantry.transform().setRotation(p.rotation);
    const float half = roadWidth * 0.5f + 0.5f;
    const float clear = 2 * half + 2;

    // Paddocks either side, so that the gantry's posts and the crates stand on something.
    MeshData paddock = geo::box({6, 0.6f, 34}, Color::hex(0xb4b6ba));
    for (float side : {-1.0f, 1.0f}) {
        GameObject& pad =
            meshObject(scene, side < 0 ? "PaddockLeft" : "PaddockRight", &gantry, paddock,
                       materials.concrete);
        pad.transform().setLocalPosition({side * (half + 3), -0.3f, 0});
        pad.addComponent<BoxCollider>().size = {6, 0.6f, 34};
        for (float z : {-12.0f, 0.0f, 12.0f}) {
            MeshData post = geo::cylinder(0.7f, p.position.y - 0.6f, 8, Color::white(), 2);
            meshObject(scene, "PaddockPillar", &pad, post, materials.concrete)
                .transform()
                .setLocalPosition({0, -0.3f - (p.position.y - 0.6f) * 0.5f, z});
        }
    }
    meshObject(scene, "Gate", &gantry, geo::checkpointGate(clear, 7, 0.8f), materials.metal);

    // A chequered banner on the beam and a chequered line on the road.
    GameObject& bannerObj = meshObject(scene, "FinishBanner", &gantry,
                                       geo::box({clear, 1.8f, 0.2f}), materials.gate);
    bannerObj.transform().setLocalPosition({0, 8.35f, 0});
    Material lineLook = Material::create(
        {.texture = SurfaceTexture::Gate, .textureScale = 3.2f, .castsShadow = false}, "line");
    meshObject(scene, "FinishStripe", &gantry, geo::box({roadWidth, 0.04f, 1.6f}), lineLook)
        .transform()
        .setLocalPosition({0, 0.02f, 0.8f});

    // The hurdle: a boom across the road at the checker, lifted once the checker is passed.
    MeshData boom;
    for (int i = 0; i < static_cast<int>(roadWidth); ++i)
        boom.append(
            geo::box({1, 0.25f, 0.25f}, i % 2 ? Color::hex(0xd8342c) : Color::hex(0xf2f2ee)),
            Mat4::translation({i - (roadWidth - 1) * 0.5f, 2.6f, -8}));
    GameObject& hurdle = meshObject(scene, "Hurdle", &gantry, std::move(boom), white);

    // The beacon beside the line that goes out when the player's crossing is valid.
    Material beaconLit = Material::create(
        {.color = Color::hex(0x30d050), .emission = Color::hex(0x1f8a36)}, "beacon");
    GameObject& beacon = meshObject(scene, "FinishBeacon", &gantry,
                                    geo::cylinder(0.35f, 4, 10, Color::white()), beaconLit);
    beacon.transform().setLocalPosition({-(half + 1.2f), 2, 0});

    auto& checker = roadTrigger(scene, "FinishChecker", path, s - 8, clear, 2)
                        .addComponent<FinishPointMechanism>();
    checker.isfinishLineCorectChecker = true;
    checker.hurdle = &hurdle;

    GameObject& guardObj = roadTrigger(scene, "FinishLineGuard", path, s - 2, clear, 6);
    guardObj.addComponent<FinishLineController>().cylinder = &beacon;

    GameObject& lineObj = roadTrigger(scene, "FinishLine", path, s + 0.5f, clear, 1);
    lineObj.addComponent<FinishPointMechanism>();
    if (!resetPoints.empty()) lineObj.addComponent<ResetZone>().point = resetPoints.front();

    // Crates on the right paddock, and the blast that throws them.
    GameObject& blast = scene.createObject("Explosion", &gantry);
    blast.transform().setLocalPosition({half + 3, -0.5f, 6});
    auto& explosion = blast.addComponent<ExplosionController>();
    Material crateWood = Material::color(Color::hex(0xb07a3e), "crate");
    MeshData crateMesh = geo::box({1.2f, 1.2f, 1.2f}, Color::white());
    int k = 0;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 3 - layer; ++i) {
            GameObject& crate = scene.createObject("Crate" + std::to_string(++k), &gantry);
            crate.transform().setLocalPosition(
                {half + 3 + (i - (2 - layer) * 0.5f) * 1.3f, 0.6f + layer * 1.2f, 6});
            auto& r = crate.addComponent<MeshRenderer>();
            r.mesh = Mesh::create(crateMesh, "Crate");
            r.material = crateWood;
            auto& rb = crate.addComponent<Rigidbody>();
            rb.setMass(5);
            crate.addComponent<BoxCollider>().size = {1.2f, 1.2f, 1.2f};
            explosion.partsToExplode.push_back(&crate);
        }
    explosion.partsToDeactive = {&bannerObj};

    GameObject& fire = scene.createObject("Fireball", &blast);
    fire.transform().setLocalPosition({0, 1.5f, 0});
    auto& ps = fire.addComponent<ParticleSystem>();
    ps.settings.rate = 0;
    ps.settings.lifetimeMin = 0.6f;
    ps.settings.lifetimeMax = 1.6f;
    ps.settings.speedMin = 3;
    ps.settings.speedMax = 11;
    ps.settings.spreadDegrees = 180;
    ps.settings.shape = EmitterShape::Sphere;
    ps.settings.shapeSize = {1.2f, 1.2f, 1.2f};
    ps.settings.sizeStart = 1.4f;
    ps.settings.sizeEnd = 3.5f;
    ps.settings.drag = 1.5f;
    ps.settings.gravity = {0, 1.5f, 0};
    ps.settings.blend = ParticleBlend::Additive;
    ps.settings.colors = {{0, Color(1, 0.9f, 0.5f, 1)},
                          {0.3f, Color(1, 0.45f, 0.1f, 0.9f)},
                          {1, Color(0.2f, 0.2f, 0.2f, 0)}};
    ps.settings.maxParticles = 300;
    fire.addComponent<BurstOnShow>().count = 220;
    auto& bang = fire.addComponent<AudioSource>();
    bang.clip = clipIfStarted("explosion");
    bang.playOnAwake = true;
    bang.spatial = true;
    bang.maxDistance = 300;
    fire.setActive(false);
    explosion.particle = &fire;
}

/// A reset zone every `spacing` metres round the lap (none between the checker and the line,
/// where a reset would count a lap twice); the first one lies just past the finish line.
std::vector<GameObject*> resetZones(Scene& scene, const CircuitPath& path, float finishAt,
                                    float spacing, float width) {
    std::vector<GameObject*> points;
    GameObject& root = scene.createObject("ResetPoints");
    for (float d = 12; d < path.length() - 40; d += spacing) {
        float s = finishAt + d;
        points.push_back(
            &marker(scene, "ResetPoint" + std::to_string(points.size() + 1), path, s, 0, &root));
        if (points.size() == 1) continue;  // the finish line itself moves the reset point here
        roadTrigger(scene, "ResetZone" + std::to_string(points.size()), path, s - 4, width, 2)
            .addComponent<ResetZone>()
            .point = points.back();
    }
    return points;
}

ui::Label& hudLabel(GameObject& canvas, const std::string& name, float y) {
    GameObject* hud =
        canvas.transform().find("HUD") ? &canvas.transform().find("HUD")->gameObject() : &canvas;
    kit::image(*hud, name + "Back", ui::Layout::at({0, 0}, {190, 44}, {125, y}),
               Color(0, 0, 0, 0.45f), 12)
        .blocksInput = false;
    ui::Label& l = kit::label(*hud, name, ui::Layout::at({0, 0}, {170, 44}, {125, y}), "", 30,
                              kit::theme::text);
    l.bold = true;
    return l;
}

/// Rails, lamps and banners round the lap; the paddocks by the finish line stay open.
void dressCircuit(Scene& scene, GameObject& parent, const CircuitPath& path, float finishAt,
                  const geo::TrackStyle& style, const TrackMaterials& materials) {
    std::vector<RoadPoint> points;
    float d = 0;
    for (size_t i = 0; i < path.poses().size(); ++i) {
        const geo::TrackPose& p = path.poses()[i];
        if (i > 0) d += distance(path.poses()[i - 1].position, p.position);
        bool byPaddock = std::fabs(d - finishAt) < 18;
        points.push_back({p.position, p.rotation, d, !byPaddock});
    }
    DressingOptions options;
    options.railOffset = style.roadWidth * 0.5f + style.kerbWidth + 0.25f;
    options.lampSpacing = 48;
    options.bannerSpacing = 110;
    options.bannersAt = {finishAt + 26};
    dressRoad(scene, parent, points, options, materials);
}

/// Sky, sun, fog and weather, and the one skid-mark renderer. Every wheel lays a section each
/// physics step and the strips are drawn whole every frame, so the ring is kept to 2048
/// sections: some 2.5 s of trail for each of the sixteen wheels of a full grid.
void dress(Scene& scene, Camera& camera, int environment) {
    effects::WorldOptions world = effects::worldForEnvironment(environment);
    world.rainCloudHeight = kTrackHeight + 70;
    camera.farClipPlane = world.fogEnd + 20;  // nothing past the fog's end shows
    effects::dressWorld(scene, &camera, world);
    for (SkidMarks* marks : scene.findObjectsOfType<SkidMarks>(true))
        marks->settings.maxSections = 2048;
}

/// One selectable car: the car template with its look, the garage's top speed, and the chase
/// camera pointed at it.
Template playerCar(int id) {
    Template car = carTemplate(playerCarOptions(id));
    return {car.name, [car, id](GameObject& root) {
                car.build(root);
                applyGarageStats(root, id);
                if (auto* cam = root.scene().findObjectOfType<CarCamera>(true))
                    cam->target = &root.transform();
            }};
}

Template playerBike(int id) {
    return motorbikeTemplate(bikeLook(id));
}

/// A track has no numbered levels to unlock, skip or go on to, and Retry replays the track.
RaceScreenOptions standAloneTrack() {
    return {.numberedLevels = false, .retryReplaysScene = true};
}

/// A lap race keeps its best time and ghost under the scene's name; the map shows the circuit
/// with its finish line.
HudExtrasOptions lapRaceRecords(const char* scene, std::shared_ptr<const CircuitPath> path,
                                float finishAt, Template (*ghostLook)(int)) {
    HudExtrasOptions o;
    o.recordKey = scene;
    o.goal = path->point(finishAt, 0);
    o.circuit = std::move(path);
    for (int v = 1; v <= kVehicleCount; ++v) o.ghostLooks.push_back(ghostLook(v));
    return o;
}

// The AI's rank bonus reads the progress record's rank (none without a record).
void useRankBonus() {
    AICar::rankProvider = []() -> std::optional<int> {
        if (!PlayerDataController::Instance) return std::nullopt;
        return PlayerDataController::Instance->playerData.Rank;
    };
}

}  // namespace

// ---- Race_Track_01 ----

void buildRaceTrack01(Scene& scene) {
    ensureRunServices(scene);
    useRankBonus();
    geo::TrackStyle style;
    style.roadWidth = 11;
    const float width = style.roadWidth;

    // A rounded rectangle: 150 m straights, a hump on the back one, 60 m ends and 40 m turns
    // (two of them banked); 670 m a lap.
    std::vector<geo::TrackPiece> pieces;
    pieces.push_back(geo::straight(150, style));
    pieces.push_back(geo::curve(40, 90, geo::Turn::Left, style));
    pieces.push_back(geo::straight(60, style));
    pieces.push_back(geo::bankedCurve(40, 90, geo::Turn::Left, 8, style));
    pieces.push_back(geo::ramp(50, 4, geo::RampShape::Smooth, style));
    pieces.push_back(geo::straight(50, style));
    pieces.push_back(geo::ramp(50, -4, geo::RampShape::Smooth, style));
    pieces.push_back(geo::curve(40, 90, geo::Turn::Left, style));
    pieces.push_back(geo::straight(60, style));
    pieces.push_back(geo::bankedCurve(40, 90, geo::Turn::Left, 8, style));

    const TrackMaterials materials = TrackMaterials::make();
    GameObject& trackRoot = scene.createObject("Track");
    auto path =
        layCircuit(scene, trackRoot, pieces, {70, kTrackHeight, -75}, Quat::identity(), style, materials);
    meshObject(scene, "Pillars", &trackRoot,
               pillars(*path, 24, style.thickness, Color::white()), materials.concrete);
    buildScenery(scene, *path, 20261, Color::hex(0x6f9a4a), materials);

    const float finishAt = 60;
    GameObject& start = marker(scene, "StartPoint", *path, finishAt - 16, -3.2f);
    raceLevel(scene, start, 240);
    auto resets = resetZones(scene, *path, finishAt, 70, width + 1);
    buildFinish(scene, *path, finishAt, width, materials, resets);
    dressCircuit(scene, trackRoot, *path, finishAt, style, materials);

    // The chase camera; the spawned car points it at itself.
    GameObject& camObj = scene.createObject("MainCamera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition(path->point(finishAt - 30, 0, 4));
    auto& camera = camObj.addComponent<Camera>();
    auto& chase = camObj.addComponent<CarCamera>();
    chase.distance = 7;
    chase.height = 2.6f;

    auto& spawner = scene.createObject("VehicleSpawner").addComponent<VehicleSpawner>();
    for (int v = 1; v <= kVehicleCount; ++v) spawner.selectableVehicles.push_back(playerCar(v));
    spawner.selectedBehaviorIndex = CarController::behaviorPreset;

    // Three opponents past the line, each on a lane of its own round the lap.
    struct Rival {
        const char* name;
        Color colour;
        engine::geometry::CarShape shape;
        bool police;
        float topSpeed;  // km/h
        float lane;      // metres right of the centre line
        float grid;      // metres past the finish line
    };
    using engine::geometry::CarShape;
    const Rival rivals[] = {
        {"AICar1", Color::hex(0xf28c28), CarShape::Coupe, false, 96, 2.8f, 10},
        {"PoliceCar", Color::hex(0x1b2a4a), CarShape::Saloon, true, 100, -1.0f, 18},
        {"AICar3", Color::hex(0x2fae5a), CarShape::Muscle, false, 104, 0.9f, 26}};
    std::vector<AICar*> opponents;
    GameObject& paths = scene.createObject("AIPaths");
    for (const Rival& r : rivals) {
        auto& wp =
            scene.createObject(std::string(r.name) + "Path", &paths).addComponent<WaypointPath>();
        for (float s = 0; s < path->length() - 4; s += 8)
            wp.points.push_back(path->point(s, r.lane));
        CarTemplateOptions o;
        o.name = r.name;
        o.role = VehicleRole::Opponent;
        o.police = r.police;
        o.opponentDrives = true;
        o.opponentTopSpeed = r.topSpeed;
        o.visuals = effects::carVisuals({.body = r.colour, .shape = r.shape, .police = r.police});
        geo::TrackPose p = path->at(finishAt + r.grid);
        GameObject& car = instantiate(scene, carTemplate(o),
                                      path->point(finishAt + r.grid, r.lane, 0.6f), p.rotation);
        auto* ai = car.getComponent<AICar>();
        ai->path = &wp;
        opponents.push_back(ai);
    }

    RaceScreenOptions options = standAloneTrack();
    options.extras = lapRaceRecords("Race_Track_01", path, finishAt, ghostCar);
    options.extras.opponents = opponents;
    RaceScreens screens = buildRaceScreens(scene, &spawner, options);
    auto& standings = scene.createObject("RaceStandings").addComponent<RaceStandings>();
    standings.path = path;
    standings.finishAt = finishAt;
    standings.opponents = opponents;
    if (screens.canvas) {
        standings.lapLabel = &hudLabel(*screens.canvas, "LapLabel", 92);
        standings.placeLabel = &hudLabel(*screens.canvas, "PositionLabel", 142);
    }
    dress(scene, camera, 1);
}

// ---- Race_Track_02-2 ----

void buildRaceTrack02(Scene& scene) {
    ensureRunServices(scene);
    geo::TrackStyle style;
    style.roadWidth = 7;
    style.road = Color::hex(0x4a4540);
    style.kerbA = Color::hex(0x2d6cdf);
    const float width = style.roadWidth;

    // A long oval with humps on both straights and banked ends; 180 degrees at each end.
    std::vector<geo::TrackPiece> pieces;
    pieces.push_back(geo::straight(40, style));
    pieces.push_back(geo::ramp(30, 3, geo::RampShape::Smooth, style));
    pieces.push_back(geo::ramp(30, -3, geo::RampShape::Smooth, style));
    pieces.push_back(geo::straight(40, style));
    pieces.push_back(geo::bankedCurve(35, 180, geo::Turn::Left, 12, style));
    pieces.push_back(geo::straight(40, style));
    pieces.push_back(geo::ramp(25, 2.5f, geo::RampShape::Smooth, style));
    pieces.push_back(geo::ramp(25, -2.5f, geo::RampShape::Smooth, style));
    pieces.push_back(geo::ramp(25, 2.5f, geo::RampShape::Smooth, style));
    pieces.push_back(geo::ramp(25, -2.5f, geo::RampShape::Smooth, style));
    pieces.push_back(geo::bankedCurve(35, 180, geo::Turn::Left, 12, style));

    const TrackMaterials materials = TrackMaterials::make();
    GameObject& trackRoot = scene.createObject("Track");
    auto path =
        layCircuit(scene, trackRoot, pieces, {35, kTrackHeight, -70}, Quat::identity(), style, materials);
    meshObject(scene, "Pillars", &trackRoot,
               pillars(*path, 24, style.thickness, Color::white()), materials.concrete);
    buildScenery(scene, *path, 7411, Color::hex(0x8aa05a), materials);

    const float finishAt = 30;
    GameObject& start = marker(scene, "StartPoint", *path, finishAt - 14, 0);
    raceLevel(scene, start, 150);
    auto resets = resetZones(scene, *path, finishAt, 60, width + 1);
    buildFinish(scene, *path, finishAt, width, materials, resets);
    dressCircuit(scene, trackRoot, *path, finishAt, style, materials);

    GameObject& camObj = scene.createObject("MainCamera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition(path->point(finishAt - 24, 0, 3));
    auto& camera = camObj.addComponent<Camera>();
    auto& follow = camObj.addComponent<BikeCamera>();
    auto& switcher = camObj.addComponent<BikeSwitcher>();
    switcher.camera = &follow;

    auto& spawner = scene.createObject("VehicleSpawner").addComponent<VehicleSpawner>();
    for (int v = 1; v <= kVehicleCount; ++v) spawner.selectableVehicles.push_back(playerBike(v));
    spawner.bikeCam = &follow;
    scene.createObject("BikeRun").addComponent<BikeRun>().switcher = &switcher;

    RaceScreenOptions options = standAloneTrack();
    options.extras = lapRaceRecords("Race_Track_02-2", path, finishAt, ghostBike);
    RaceScreens screens = buildRaceScreens(scene, &spawner, options);
    auto& standings = scene.createObject("RaceStandings").addComponent<RaceStandings>();
    standings.path = path;
    standings.finishAt = finishAt;
    if (screens.canvas) standings.lapLabel = &hudLabel(*screens.canvas, "LapLabel", 92);
    dress(scene, camera, 2);
}

}  // namespace scenes

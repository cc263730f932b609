/*
 * Builds the vehicle menu: two 3D sets that share the menu scene, the widgets laid over them and
 * the popups those widgets open. buildGarageScreens runs it all. Each set builder returns pointers
 * to its root, its cars and its exit or camera; these go into that view's stage and manager, and
 * the view builders then store labels, bars and buttons in the manager's fields. Presses travel
 * the other way, from the widgets through captured pointers to the navigator, the managers or
 * GarageViews, so those objects must outlive the widgets. Both sets and the off-road view are left
 * inactive once built.
 */
#include "scenes/garage_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "garage/BrowseKeys.h"
#include "garage/GarageViews.h"
#include "garage/ShowroomDriveIn.h"
#include "garage/ShowroomStage.h"
#include "garage/ShowroomVehicle.h"
#include "garage/VehicleMenuManager.h"
#include "garage/VehicleMenuManagerOffRoad.h"
#include "menus/CarUnlockPopupMenu.h"
#include "menus/MainMenuManager.h"
#include "menus/OutOfCashMenu.h"
#include "platform/core/assert.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"
#include "platform/vehicles/follow.h"
#include "scenes/player_vehicles.h"
#include "scenes/ui_kit.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

// ---- where things stand -------------------------------------------------------------------------

/// The showroom's display spot is the garage's rest position; the body of a car there stands on
/// the floor 0.58 m below its root.
constexpr Vec3 kShowroomSpot = VehicleMenuManager::kRestPosition;
constexpr float kFloorY = kShowroomSpot.y - 0.58f;
/// Metres from the display spot to the exit point; the cars drive along +X, off to the right of
/// the picture, and come in from the left.
constexpr float kExitDistance = 14;
/// The off-road lot, far enough from the showroom that neither set sees the other.
constexpr Vec3 kLotSpot{140, 0, 13.45f};

// Entry id - 1 names vehicle `id`. The array takes its size from kVehicleCount, so one name too
// many does not compile, while a count raised without a new name leaves a null pointer at the end,
// which the copies into carNames would then read.
const char* const kVehicleNames[kVehicleCount] = {"Comet", "Falcon", "Hornet", "Viper", "Tempest"};

/// Bar colours: the stat now, and what one more upgrade gives.
constexpr Color kBarNow = Color::hex(0x4ea8ff);
constexpr Color kBarNext = Color::hex(0x7bd389);
// Slightly see-through, so a little of the panel shows in the part of a bar that neither fill
// covers.
constexpr Color kBarTrack = Color::hex(0x0d1b2a, 0.9f);

// ---- small builders -----------------------------------------------------------------------------

GameObject& meshObject(GameObject& parent, const std::string& name, const Mesh& mesh,
                       const Material& material, Vec3 position, Quat rotation = Quat::identity()) {
    // Positions come in as the set's spot plus an offset. The set roots are given no position of
    // their own, so moving a root would shift its whole set away from the coordinates used here.
    GameObject& o = parent.scene().createObject(name, &parent);
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return o;
}

/// A static box collider whose top face is at `topY`, centred on `centre` in X and Z.
void groundCollider(GameObject& parent, const char* name, Vec3 centre, Vec3 size, float topY) {
    // Only X and Z of `centre` count; the height comes from `topY`. With a size of 1 in Y the
    // box's middle lies 0.5 m below `topY`, which puts its upper face exactly there.
    GameObject& o = parent.scene().createObject(name, &parent);
    o.transform().setPosition({centre.x, topY - size.y / 2, centre.z});
    o.addComponent<BoxCollider>().size = size;
}

/// A small hash of two integers in 0..1: repeatable "noise" for the ground's colours.
float hash01(int x, int z, uint32_t seed) {
    // The casts come before the products so that large values wrap as unsigned arithmetic instead
    // of overflowing a signed int. Negative coordinates are valid input too.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^
                 seed * 83492791u;
    // The shifts carry high bits down into the low ones, because the result keeps just the lowest
    // 16 bits.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Dividing by 65535, the largest 16-bit value, makes both ends reachable: 0 gives 0 and 0xffff
    // gives exactly 1.
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

/// Square tiles in two shades, top faces on y = 0 around the origin: a polished floor. Each tile
/// has vertices of its own, so lamps light the floor in pools a tile fine.
MeshData tiledFloor(float width, float depth, float tile, Color a, Color b) {
    MeshData m;
    // Whole tiles only: a remainder of the width or depth is dropped, and the floor stays centred
    // because x0 and z0 come from the tile counts. For 48 by 30 m with tiles of 1.5 m that is 32
    // by 20 tiles, starting at x = -24 and z = -15.
    const int nx = static_cast<int>(width / tile), nz = static_cast<int>(depth / tile);
    const float x0 = -nx * tile / 2, z0 = -nz * tile / 2;
    // Taken off every side of a tile, so the joint between two neighbours is twice this: 0.03 m a
    // side and 0.06 m in all for a 1.5 m tile.
    const float gap = tile * 0.02f;
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            // Neighbours along either axis differ by one in i + k, which makes the chequered
            // pattern.
            const Color c = (i + k) % 2 ? a : b;
            const float xa = x0 + i * tile + gap, xb = x0 + (i + 1) * tile - gap;
            const float za = z0 + k * tile + gap, zb = z0 + (k + 1) * tile - gap;
            const Vec3 up = Vec3::up();
            uint32_t v0 = m.addVertex({xa, 0, za}, up, c);
            uint32_t v1 = m.addVertex({xa, 0, zb}, up, c);
            uint32_t v2 = m.addVertex({xb, 0, zb}, up, c);
            uint32_t v3 = m.addVertex({xb, 0, za}, up, c);
            // Both triangles run in the order whose cross product points to +Y, like the normals
            // given to the vertices. Swapping two corners would turn that face downward.
            m.addTriangle(v0, v1, v2);
            m.addTriangle(v0, v2, v3);
        }
    return m;
}

/// Rolling ground of mottled dirt around the origin, rising into banks toward its edge; flat
/// (y = 0) within `flat` metres of the middle.
MeshData dirtGround(float size, float cell, float flat) {
    MeshData m;
    // n counts cells; there are n + 1 vertices along each side. 120 m in cells of 3 m gives 40
    // cells, 41 by 41 vertices, and a ground from -60 to 60.
    const int n = static_cast<int>(size / cell);
    const float half = n * cell / 2;
    auto height = [&](int i, int k) {
        const float x = i * cell - half, z = k * cell - half;
        const float r = std::sqrt(x * x + z * z);
        // The bank climbs 5 cm per metre beyond `flat` and stops at 1.2 m. With `flat` at 14, a
        // point 20 m out lies 0.3 m up, and from 38 m on the cap holds.
        const float bank = r > flat ? std::min((r - flat) * 0.05f, 1.2f) : 0.0f;
        // Bumps of up to 0.3 m are added outside the clearing alone; inside it the result is
        // exactly 0, which the flat collider and the things standing there count on.
        return bank + (r > flat ? hash01(i, k, 7) * 0.3f : 0.0f);
    };
    const Color dark = Color::hex(0x6b5035), light = Color::hex(0x9c7a50);
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k) {
            // Another seed than the one for the heights, so that light and dark patches do not
            // follow the bumps.
            const float t = hash01(i, k, 3);
            // Squeezes the noise into 0.1 to 0.9, so neither of the two shades appears pure.
            const float f = t * 0.8f + 0.1f;
            const Color c(dark.r + (light.r - dark.r) * f, dark.g + (light.g - dark.g) * f,
                          dark.b + (light.b - dark.b) * f);
            const float h = height(i, k);
            // The slope is the height difference between the neighbours on either side, and the
            // normal leans against it. The min and max keep the neighbours inside the grid at its
            // border. On level ground dx and dz are 0 and the normal is straight up.
            const float dx = height(std::min(i + 1, n), k) - height(std::max(i - 1, 0), k);
            const float dz = height(i, std::min(k + 1, n)) - height(i, std::max(k - 1, 0));
            const Vec3 normal = Vec3{-dx, 2 * cell, -dz}.normalized();
            m.addVertex({i * cell - half, h, k * cell - half}, normal, c);
        }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            // Matches the order in which the vertices were added, i outside and k inside, so the
            // two loops must change together. With n = 40, the cell i = 1, k = 2 has a = 43, b =
            // 44, c = 84 and d = 85.
            const uint32_t a = static_cast<uint32_t>(i * (n + 1) + k);
            const uint32_t b = a + 1, c = a + static_cast<uint32_t>(n + 1), d = c + 1;
            m.addTriangle(a, b, d);
            m.addTriangle(a, d, c);
        }
    return m;
}

/// Vehicle `id` as the race builds it, put on show at `at` facing `heading`; hidden until the
/// garage shows it.
GameObject& showCar(GameObject& stage, int id, Vec3 at, Quat heading,
                    ShowroomVehicle::Stand stand) {
    // Taking the race's own template and options means a change to a vehicle there shows up in the
    // garage without any work here.
    GameObject& car =
        instantiate(stage.scene(), carTemplate(playerCarOptions(id)), at, heading, &stage);
    car.setName("ShowroomCar" + std::to_string(id));
    // The template is made for the race, so whatever tag it brings is removed; otherwise a lookup
    // by that tag could find one of the cars on show.
    car.setTag("Untagged");
    car.addComponent<ShowroomVehicle>().stand = stand;
    car.setActive(false);
    return car;
}

// ---- the showroom -------------------------------------------------------------------------------

struct ShowroomSet {
    // The pointers in this struct own nothing; the objects belong to the scene. `cars` is filled
    // in id order, so vehicle `id` is entry id - 1.
    GameObject* root = nullptr;
    Transform* exit = nullptr;
    std::vector<GameObject*> cars;
};

// Builds the set under one root, so that switching the root shows or hides floor, lamps, camera
// and cars together. The static meshes and materials are made on the first call and used again by
// later ones, so they must not depend on anything that differs between calls.
ShowroomSet buildShowroomSet(Scene& scene) {
    ShowroomSet set;
    GameObject& root = scene.createObject("Showroom3D");
    set.root = &root;
    const Vec3 spot = kShowroomSpot;
    // Has no colour set; each mesh drawn with it brings its own. The rim and the light strips
    // carry no mesh colour and get theirs from glowing materials instead.
    const Material plain = Material::create({}, "showroom");

    // A floor of dark tiles wide enough for the drive in and out, a raised dais with a glowing
    // rim under the car on show, and the wall behind it with its strip lights.
    static const Mesh floorMesh = Mesh::create(
        tiledFloor(48, 30, 1.5f, Color::hex(0x2b3242), Color::hex(0x323a4c)), "showroom floor");
    // Moved 4 m back, the 30 m deep floor runs from 11 m in front of the spot to 19 m behind it:
    // it passes under the camera, 9.8 m in front, and beyond the wall at 8 m.
    meshObject(root, "Floor", floorMesh, plain, {spot.x, kFloorY - 0.01f, spot.z + 4});
    static const Mesh dais =
        Mesh::create(geometry::cylinder(2.9f, 0.04f, 48, Color::hex(0x474f63)), "dais");
    meshObject(root, "Dais", dais, plain, {spot.x, kFloorY - 0.01f, spot.z});
    static const Mesh rim = Mesh::create(geometry::torus(2.92f, 0.045f, 64, 6), "dais rim");
    static const Material glow =
        Material::create({.color = kBarNow, .emission = kBarNow, .unlit = true}, "dais rim");
    // The quarter turn about X lays the ring flat. Its radius of 2.92 m is just over the dais's
    // 2.9 m, so it follows the edge.
    meshObject(root, "DaisRim", rim, glow, {spot.x, kFloorY + 0.01f, spot.z},
               Quat::euler(90, 0, 0));
    // The one collider of the set: a strip 30 m to each side in X, well past the 14 m the cars
    // drive either way, and 6 m to each side in Z. Dais, wall and pillars are for the eye alone.
    groundCollider(root, "FloorCollider", {spot.x, 0, spot.z}, {60, 1, 12}, kFloorY);

    static const Mesh wall =
        Mesh::create(geometry::box({48, 10, 0.4f}, Color::hex(0x3a4458)), "showroom wall");
    meshObject(root, "BackWall", wall, plain, {spot.x, kFloorY + 5, spot.z + 8});
    // 0.1 m deep and centred 7.75 m behind the spot, the strips end at 7.8 m, exactly where the
    // front of the 0.4 m thick wall begins. A change to either depth needs a new offset, or the
    // strips float or sink in.
    static const Mesh strip = Mesh::create(geometry::box({44, 0.12f, 0.1f}), "light strip");
    static const Material stripLight = Material::create(
        {.color = Color::hex(0xdfe9ff), .emission = Color::hex(0xdfe9ff), .unlit = true},
        "light strip");
    for (float y : {2.2f, 2.6f})
        meshObject(root, "WallStrip", strip, stripLight, {spot.x, kFloorY + y, spot.z + 7.75f});
    static const Mesh pillar =
        Mesh::create(geometry::box({0.9f, 10, 0.9f}, Color::hex(0x2a3140)), "pillar");
    // Eight pillars 6 m apart, from 21 m left to 21 m right. The shift of 3 m puts the spot midway
    // between two of them, so no pillar rises straight behind the car.
    for (int i = -4; i <= 3; ++i)
        meshObject(root, "Pillar", pillar, plain,
                   {spot.x + 3 + i * 6.0f, kFloorY + 5, spot.z + 7.4f});

    // Three lamps over the dais: a key light in front, a fill on the far side and one behind
    // that lifts the car off the wall.
    struct Lamp {
        const char* name;
        Vec3 offset;
        Color color;
        float intensity, range;
    };
    // Softer than the light from above (the stage's sun), which alone casts the car's shadow
    // on the dais.
    const Lamp lamps[] = {{"KeyLight", {2.5f, 4.2f, -3.5f}, Color::hex(0xfff1dc), 0.8f, 11},
                          {"FillLight", {-4, 3.2f, -2.5f}, Color::hex(0xc8dcff), 0.45f, 10},
                          {"RimLight", {0.5f, 3.8f, 3.5f}, Color::hex(0xffffff), 0.6f, 9}};
    // The lamps hang about 6, 5.7 and 5.2 m from the display spot, so it lies well inside each
    // range; moving a lamp further off may need a longer range as well.
    for (const Lamp& l : lamps) {
        GameObject& o = scene.createObject(l.name, &root);
        o.transform().setPosition(spot + l.offset);
        auto& light = o.addComponent<Light>();
        light.color = l.color;
        light.intensity = l.intensity;
        light.range = l.range;
    }

    GameObject& camObj = scene.createObject("ShowroomCamera", &root);
    // A three-quarter view from the front, the car right of the middle, clear of the stats.
    camObj.transform().setPosition(spot + Vec3{2.6f, 2.3f, -9.8f});
    // Aiming 1.5 m to the left of the car is what pushes it right in the picture and leaves room
    // for the stats panel. The position has to be set first, since the view direction is taken
    // from it.
    camObj.transform().lookAt(spot + Vec3{-1.5f, 0.3f, 0});
    auto& camera = camObj.addComponent<Camera>();
    camera.fieldOfView = 36;
    camera.farClipPlane = 80;
    camera.depth = 1;  // over any camera the menu scene shows behind its other screens

    GameObject& exit = scene.createObject("ShowroomExit", &root);
    exit.transform().setPosition(spot + Vec3{kExitDistance, 0, 0});
    set.exit = &exit.transform();

    // Facing +X, the way the cars leave, so they drive in and out nose first.
    const Quat heading = Quat::euler(0, 90, 0);
    for (int id = 1; id <= kVehicleCount; ++id) {
        // All the cars share this one spot, so no more than one may be shown at a time or they
        // stand inside each other.
        GameObject& car = showCar(root, id, spot, heading, ShowroomVehicle::Stand::Parked);
        auto& arrive = car.addComponent<ShowroomDriveIn>();
        arrive.home = spot;
        // The same distance as to the exit, so a car comes in from as far off as it leaves. 14 m
        // in 1.1 s is about 12.7 m/s on average.
        arrive.entryDistance = kExitDistance;
        arrive.duration = 1.1f;
        set.cars.push_back(&car);
    }
    // Switched off last, and with it the camera and lamps under it, which would otherwise affect
    // the menu's other screens.
    root.setActive(false);
    return set;
}

// ---- the off-road lot ---------------------------------------------------------------------------

struct LotSet {
    GameObject* root = nullptr;
    OrbitCamera* orbit = nullptr;
    std::vector<GameObject*> cars;
};

// The counterpart of buildShowroomSet for the lot, with the same rule for its statics. In place of
// an exit it hands out the orbit camera, because the cars here stand still while the player looks
// around them.
LotSet buildLotSet(Scene& scene) {
    LotSet set;
    GameObject& root = scene.createObject("OffRoadLot3D");
    set.root = &root;
    const Vec3 spot = kLotSpot;
    const Material plain = Material::create({}, "off-road lot");

    static const Mesh ground = Mesh::create(dirtGround(120, 3, 14), "dirt ground");
    meshObject(root, "Ground", ground, plain, spot);
    // A flat slab reaching 14 m from the middle along each axis, the radius within which
    // dirtGround stays at 0. The banks beyond have no collider.
    groundCollider(root, "GroundCollider", spot, {28, 1, 28}, spot.y);

    // Rocks and tyre stacks around the clearing, a ramp, and a few trees on the banks.
    static const Mesh rock = Mesh::create(geometry::box({1, 1, 1}, Color::hex(0x6e665c)), "rock");
    struct Placed {
        Vec3 at, size;
        float yaw;
    };
    // All lie within 14 m of the middle, on flat ground. Each centre is lower than half the rock's
    // height, so the rock looks half buried: the first, 0.9 m high with its centre at 0.15 m,
    // reaches about 0.3 m down before its tilt.
    const Placed rocks[] = {
        {{-7, 0.15f, 5}, {1.6f, 0.9f, 1.2f}, 20},   {{-8.2f, 0.1f, 3.6f}, {0.8f, 0.6f, 0.9f}, 55},
        {{8.5f, 0.2f, 7}, {2.2f, 1.3f, 1.6f}, -15}, {{10, 0.15f, -6}, {1.4f, 0.8f, 1.1f}, 40},
        {{-11, 0.3f, -8}, {2.6f, 1.5f, 2}, 10},     {{3, 0.1f, 11}, {1, 0.5f, 0.8f}, 70}};
    for (const Placed& r : rocks) {
        GameObject& o =
            meshObject(root, "Rock", rock, plain, spot + r.at, Quat::euler(8, r.yaw, 5));
        // One unit cube serves all the rocks; the scale gives each its size in metres.
        o.transform().setLocalScale(r.size);
    }
    static const Mesh tyre =
        Mesh::create(geometry::torus(0.42f, 0.2f, 20, 8, Color::hex(0x1d1f22)), "tyre");
    // Two stacks of three. A tyre lying flat is 0.4 m thick, twice its tube radius, so centres at
    // 0.2, 0.6 and 1.0 m rest one on another.
    for (int stack = 0; stack < 2; ++stack)
        for (int i = 0; i < 3; ++i)
            meshObject(root, "Tyre", tyre, plain,
                       spot + Vec3{stack ? 6.5f : -5.5f, 0.2f + i * 0.4f, stack ? -4.5f : -6.0f},
                       Quat::euler(90, 0, 0));
    static const Mesh ramp =
        Mesh::create(geometry::wedge(3.5f, 1.1f, 4.5f, Color::hex(0x8a6a45)), "dirt ramp");
    meshObject(root, "Ramp", ramp, plain, spot + Vec3{-2, 0, 9}, Quat::euler(0, 20, 0));
    static const Mesh trunk =
        Mesh::create(geometry::cylinder(0.25f, 2.4f, 8, Color::hex(0x5a3e26)), "trunk");
    static const Mesh crown =
        Mesh::create(geometry::cylinder(1.5f, 3.2f, 8, Color::hex(0x3d6b35)), "crown");
    for (int i = 0; i < 14; ++i) {
        // The golden angle in radians, about 137.5 degrees: successive trees land far apart and no
        // two of the 14 share a direction.
        const float a = static_cast<float>(i) * 2.3999632f;
        // Between 24 and 34 m from the middle, beyond the camera's farthest orbit of 13 m.
        const float r = 24 + 10 * hash01(i, 1, 11);
        const Vec3 at = spot + Vec3{std::cos(a) * r, 0, std::sin(a) * r};
        // Repeats the bank formula of dirtGround with this ground's flat radius of 14 m, so the
        // trees stand at the height of the slope: 0.8 m at 30 m out. The two must be changed
        // together. The ground's random bumps are not included.
        const float rise = std::min((r - 14) * 0.05f, 1.2f);
        meshObject(root, "Trunk", trunk, plain, at + Vec3{0, rise + 1.0f, 0});
        meshObject(root, "Crown", crown, plain, at + Vec3{0, rise + 3.4f, 0});
    }

    GameObject& focus = scene.createObject("LotFocus", &root);
    focus.transform().setPosition(spot + Vec3{0, 0.3f, 0});
    GameObject& camObj = scene.createObject("LotCamera", &root);
    auto& camera = camObj.addComponent<Camera>();
    camera.fieldOfView = 45;
    camera.farClipPlane = 200;
    camera.depth = 1;
    auto& orbit = camObj.addComponent<OrbitCamera>();
    orbit.target = &focus.transform();
    // The limits keep the camera in the clearing and above the ground: at 13 m it is still inside
    // the flat 14 m, and a pitch of at least 2 degrees holds it higher than the focus, itself 0.3
    // m up.
    orbit.distance = 8;
    orbit.minDistance = 4.5f;
    orbit.maxDistance = 13;
    orbit.yaw = 300;
    orbit.pitch = 7;
    orbit.minPitch = 2;
    orbit.maxPitch = 60;
    orbit.setEnabled(false);
    // Until the garage switches it on, the camera stands where the orbit would put it.
    camObj.transform().setPosition(focus.transform().position() +
                                   Quat::euler(orbit.pitch, orbit.yaw, 0) *
                                       Vec3{0, 0, -orbit.distance});
    // Comes after the position, from which the direction is taken, and after the orbit's yaw,
    // pitch and distance, from which that position is worked out.
    camObj.transform().lookAt(focus.transform().position() + Vec3{0, orbit.lookHeight, 0});
    set.orbit = &orbit;

    const Quat heading = Quat::euler(0, 150, 0);
    // The roots start 0.62 m above the ground, 4 cm higher than the showroom parks them over its
    // floor. These cars get no drive-in.
    for (int id = 1; id <= kVehicleCount; ++id)
        set.cars.push_back(&showCar(root, id, spot + Vec3{0, 0.62f, 0}, heading,
                                    ShowroomVehicle::Stand::Standing));
    root.setActive(false);
    return set;
}

// ---- the screens --------------------------------------------------------------------------------

/// A price tag: a currency picture and the figure beside it, centred as a pair in `parent`.
ui::Label& priceTag(GameObject& parent, const std::string& name, Layout layout,
                    const char* currency, Color tint, float size) {
    // Returns the figure, not the tag, because the figure is what the callers keep and update; "0"
    // is a placeholder until then. Everything scales with `size`: at 30 the icon is 27 wide and
    // centred 30 left of the middle, and the figure runs from 9 to 129 right of it.
    GameObject& tag = kit::group(parent, name + "Tag", layout);
    kit::picture(tag, "Icon", Layout::at({0.5f, 0.5f}, {size * 0.9f, size * 0.9f}, {-size, 0}),
                 currency, tint);
    return kit::label(tag, name,
                      Layout::at({0.5f, 0.5f}, {size * 4, size * 1.3f}, {size * 2.3f, 0}), "0",
                      size, tint, ui::Align::Left);
}

/// A stat row: its caption over a track with the preview bar and the current bar on top.
std::vector<ui::Image*> statBars(GameObject& panel, const char* name, const char* caption,
                                 float y) {
    kit::label(panel, std::string(name) + "Caption", Layout::at({0, 0}, {300, 30}, {170, y}),
               caption, 22, theme::muted, ui::Align::Left);
    GameObject& bars = kit::group(panel, name, Layout::at({0, 0}, {300, 14}, {170, y + 28}));
    // Track, preview and current bar lie over one another in the order they are added. With fills
    // of 0.6 now and 0.7 after an upgrade, the preview shows just in the tenth that sticks out.
    kit::image(bars, "Track", Layout::fill(), kBarTrack, 7);
    ui::Image& next = kit::image(bars, "Preview", Layout::fill(), kBarNext, 7);
    ui::Image& now = kit::image(bars, "Current", Layout::fill(), kBarNow, 7);
    for (ui::Image* bar : {&next, &now}) {
        bar->fill = ui::FillMethod::Horizontal;
        bar->blocksInput = false;
    }
    // The order is part of the contract with the manager's bar fields: entry 0 is the preview and
    // entry 1 the current value.
    return {&next, &now};
}

/// Previous and next arrows either side of the middle of the bottom row.
void browseButtons(GameObject& view, std::function<void()> previous, std::function<void()> next) {
    // At 250 units from the middle and 96 wide, the arrows begin 202 units out, clear of the 330
    // wide control between them, which ends at 165.
    ui::Button& prev =
        kit::button(view, "loadPreviousCar", Layout::at({0.5f, 1}, {96, 84}, {-250, -80}), "",
                    std::move(previous), theme::quiet);
    prev.picture = {"arrow_left", theme::text};
    ui::Button& nxt = kit::button(view, "loadNextCar", Layout::at({0.5f, 1}, {96, 84}, {250, -80}),
                                  "", std::move(next), theme::quiet);
    nxt.picture = {"arrow_right", theme::text};
}

/// The vehicle's name and its place in the line-up, under the screen's title.
void nameLabels(GameObject& view, ui::Label*& title, ui::Label*& counter) {
    GameObject& plate =
        kit::image(view, "NamePlate", Layout::at({0.5f, 0}, {300, 64}, {0, 206}), theme::panel, 16)
            .gameObject();
    // Lets presses and drags through to what lies behind, as the plate itself does nothing when
    // pressed.
    plate.getComponent<ui::Image>()->blocksInput = false;
    title = &kit::label(plate, "carTitle", Layout::at({0, 0.5f}, {190, 56}, {118, 0}), "", 38,
                        theme::text, ui::Align::Left);
    title->bold = true;
    counter = &kit::label(plate, "carCounter", Layout::at({1, 0.5f}, {80, 40}, {-52, 0}), "", 24,
                          theme::muted, ui::Align::Right);
}

/// The lock marker over a locked vehicle.
GameObject& lockMarker(GameObject& view) {
    GameObject& lock =
        kit::image(view, "carLock", Layout::at({0.5f, 0}, {170, 46}, {0, 272}), theme::panel, 23)
            .gameObject();
    lock.getComponent<ui::Image>()->blocksInput = false;
    kit::picture(lock, "Icon", Layout::at({0, 0.5f}, {26, 26}, {34, 0}), "lock", theme::gold);
    kit::label(lock, "Caption", Layout::at({0, 0.5f}, {110, 40}, {106, 0}), "Locked", 26,
               theme::gold, ui::Align::Left);
    return lock;
}

/// The buy control: a button (named after the navigator's unlock check it runs) with the price.
GameObject& buyControl(GameObject& view, MainMenuManager* m, ui::Label*& price) {
    // The group, not the button inside it, is returned, so hiding it takes the button, its caption
    // and its price away together. Pressing it opens the popup; the purchase itself runs from
    // there.
    GameObject& buy = kit::group(view, "BuyButton", Layout::at({0.5f, 1}, {330, 84}, {0, -80}));
    ui::Button& b = kit::button(
        buy, "openCarUnlockPopup", Layout::fill(), "", [m] { m->openCarUnlockPopup(); },
        theme::primary);
    kit::label(b.gameObject(), "Caption", Layout::at({0, 0.5f}, {130, 50}, {80, 0}), "BUY", 36,
               theme::text)
        .bold = true;
    price = &priceTag(b.gameObject(), "BuyPrice", Layout::at({1, 0.5f}, {170, 50}, {-100, 0}),
                      "coin", theme::text, 30);
    price->bold = true;
    return buy;
}

// Creates the widgets and stores them in the manager's fields. The lambdas copy the pointers m and
// g rather than refer to this function's locals, which are gone by the time a button is pressed.
void buildShowroomView(GameObject& view, MainMenuManager& nav, VehicleMenuManager& garage) {
    MainMenuManager* m = &nav;
    VehicleMenuManager* g = &garage;
    nameLabels(view, garage.carTitle, garage.carCounter);
    garage.carLock = &lockMarker(view);

    // The stats, left of the car.
    GameObject& stats =
        kit::image(view, "Stats", Layout::at({0, 0.5f}, {360, 300}, {210, 20}), theme::panel, 16)
            .gameObject();
    kit::label(stats, "Heading", Layout::at({0, 0}, {300, 34}, {170, 30}), "Performance", 26,
               theme::gold, ui::Align::Left)
        .bold = true;
    garage.SpeedBars = statBars(stats, "SpeedBars", "Top speed", 66);
    garage.AccBars = statBars(stats, "AccBars", "Acceleration", 120);
    garage.CtrlBars = statBars(stats, "CtrlBars", "Control", 174);
    garage.N2oBars = statBars(stats, "N2oBars", "Nitro", 228);
    GameObject& legend = kit::group(stats, "Legend", Layout::at({0, 1}, {300, 24}, {170, -24}));
    kit::image(legend, "Now", Layout::at({0, 0.5f}, {14, 14}, {7, 0}), kBarNow, 3).blocksInput =
        false;
    kit::label(legend, "NowCaption", Layout::at({0, 0.5f}, {90, 24}, {70, 0}), "now", 18,
               theme::muted, ui::Align::Left);
    kit::image(legend, "Next", Layout::at({0, 0.5f}, {14, 14}, {127, 0}), kBarNext, 3).blocksInput =
        false;
    kit::label(legend, "NextCaption", Layout::at({0, 0.5f}, {170, 24}, {230, 0}),
               "after an upgrade", 18, theme::muted, ui::Align::Left);

    browseButtons(
        view, [g] { g->loadPreviousCar(); }, [g] { g->loadNextCar(); });
    garage.BuyButton = &buyControl(view, m, garage.BuyPrice);

    // Shares place and size with the buy control and the "FULLY UPGRADED" plate, so just one of
    // the three should be visible at a time.
    GameObject& up = kit::group(view, "UpgradeButton", Layout::at({0.5f, 1}, {330, 84}, {0, -80}));
    ui::Button& ub = kit::button(
        up, "openCarUpGradePopup", Layout::fill(), "", [m] { m->openCarUpGradePopup(); },
        theme::secondary);
    kit::label(ub.gameObject(), "Caption", Layout::at({0, 0.5f}, {150, 50}, {95, 0}), "UPGRADE", 32,
               theme::text)
        .bold = true;
    garage.UpgradePrice =
        &priceTag(ub.gameObject(), "UpgradePrice", Layout::at({1, 0.5f}, {150, 50}, {-92, 0}),
                  "cash", theme::text, 28);
    garage.UpgradePrice->bold = true;
    garage.UpgradeButton = &up;

    // A picture with text and no action: there is nothing left to buy.
    GameObject& full = kit::image(view, "FullyUpgradedButton",
                                  Layout::at({0.5f, 1}, {330, 84}, {0, -80}), theme::panel, 14)
                           .gameObject();
    kit::picture(full, "Icon", Layout::at({0, 0.5f}, {36, 36}, {44, 0}), "check", theme::cash);
    kit::label(full, "Caption", Layout::at({0, 0.5f}, {250, 50}, {190, 0}), "FULLY UPGRADED", 28,
               theme::cash)
        .bold = true;
    garage.FullyUpgradedButton = &full;
}

// The smaller view: it can browse and buy, but has no stats and no upgrade control.
void buildOffRoadView(GameObject& view, MainMenuManager& nav, VehicleMenuManagerOffRoad& lot) {
    MainMenuManager* m = &nav;
    VehicleMenuManagerOffRoad* l = &lot;
    nameLabels(view, lot.carTitle, lot.carCounter);
    lot.carLock = &lockMarker(view);
    browseButtons(
        view, [l] { l->loadPreviousCar(); }, [l] { l->loadNextCar(); });
    lot.BuyButton = &buyControl(view, m, lot.BuyPrice);
    GameObject& hint =
        kit::image(view, "OrbitHint", Layout::at({0.5f, 1}, {420, 36}, {0, -148}), theme::dim, 18)
            .gameObject();
    // The hint lies where the player may start a drag, so it must let the pointer through to the
    // view.
    hint.getComponent<ui::Image>()->blocksInput = false;
    kit::label(hint, "Caption", Layout::fill(),
               "Drag, scroll or use the right stick to look around", 19, theme::text);
}

void buildPopups(Scene& scene, MainMenuManager& nav, GarageViews& views,
                 VehicleMenuManager& garage) {
    MainMenuManager* m = &nav;
    GarageViews* v = &views;
    VehicleMenuManager* g = &garage;

    struct Offer {
        const char* popup;
        const char* line;
        const char* currency;
        Color tint;
        bool isUpgrade;
        const char* confirm;
        const char* caption;
        std::function<void()> run;
    };
    // The two popups differ by this table alone. Unlocking goes through GarageViews, since either
    // view can open that popup; upgrading goes straight to the showroom's manager, whose view has
    // the one upgrade button. The "10%" is plain text and does not follow from the amount
    // upgrade() applies.
    const Offer offers[] = {
        {"CAR_UNLOCK_POPUP", "Add this vehicle to your garage for", "coin", theme::gold, false,
         "Unlock", "Buy", [v] { v->Unlock(); }},
        {"CAR_UPGRADE_POPUP", "Every stat 10% better, for", "cash", theme::cash, true, "upgrade",
         "Upgrade", [g] { g->upgrade(); }},
    };
    for (const Offer& o : offers) {
        GameObject& root = kit::screen(scene, o.popup);
        GameObject& panel = kit::panelOf(root);
        auto& popup = root.addComponent<CarUnlockPopupMenu>();
        popup.isUpgrade = o.isUpgrade;
        kit::label(panel, "Offer", Layout::at({0.5f, 0}, {580, 40}, {0, 130}), o.line, 28);
        // Set 40 units left of the middle because a price tag reaches further to the right of its
        // centre than to the left.
        popup.requiredCoins =
            &priceTag(panel, "requiredCoins", Layout::at({0.5f, 0}, {320, 70}, {-40, 205}),
                      o.currency, o.tint, 52);
        popup.requiredCoins->bold = true;
        // A copy for the lambda to own. `offers` is a local array, gone when this function
        // returns, so a captured reference to `o` would dangle by the time of the press.
        std::function<void()> run = o.run;
        kit::button(
            panel, o.confirm, Layout::at({0.5f, 1}, {300, 76}, {0, -64}), o.caption,
            [run, m] {
                // The purchase comes first and the popup closes after it whatever the outcome, as
                // run() reports none.
                run();
                m->CloseSubMenu();
            },
            theme::primary, 32);
    }

    // Not enough money: what the player holds and what is missing, in the currency it is about.
    GameObject& cashRoot = kit::screen(scene, "OUT_OF_CASH");
    GameObject& cashPanel = kit::panelOf(cashRoot);
    auto& shortfall = cashRoot.addComponent<OutOfCashMenu>();
    shortfall.goldPicture = {"coin", theme::gold};
    shortfall.cashPicture = {"cash", theme::cash};
    struct Row {
        const char* caption;
        const char* name;
        float y;
    };
    // The name also chooses the field below: "totalCoins" fills totalCoins and any other name
    // requiredCoins, so renaming the first row would leave totalCoins unset. It is compared as a
    // std::string because comparing two char pointers would compare addresses.
    for (Row r : {Row{"You have", "totalCoins", 140}, Row{"Still missing", "requiredCoins", 210}}) {
        kit::label(cashPanel, std::string(r.name) + "Caption",
                   Layout::at({0.5f, 0}, {240, 50}, {-150, r.y}), r.caption, 30, theme::muted,
                   ui::Align::Right);
        GameObject& row = kit::group(cashPanel, std::string(r.name) + "Row",
                                     Layout::at({0.5f, 0}, {260, 60}, {110, r.y}));
        ui::Image& icon = kit::picture(row, "Icon", Layout::at({0, 0.5f}, {40, 40}, {30, 0}),
                                       "coin", theme::gold);
        ui::Label& figure = kit::label(row, r.name, Layout::at({0, 0.5f}, {190, 60}, {160, 0}), "0",
                                       44, theme::text, ui::Align::Left);
        figure.bold = true;
        // Both rows start with the coin; the icons are handed over so the menu can swap in either
        // of the two pictures set above.
        shortfall.currencyIcons.push_back(&icon);
        (std::string(r.name) == "totalCoins" ? shortfall.totalCoins : shortfall.requiredCoins) =
            &figure;
    }
}

}  // namespace

// Builds the whole menu once for a scene. `backdrop` is handed to the stages of both views, so the
// two work on the same image.
void buildGarageScreens(Scene& scene, MainMenuManager& nav, ui::Image& backdrop) {
    MainMenuManager* m = &nav;
    GameObject& menu = kit::screen(scene, "VEHICLE_MENU");
    auto& views = menu.addComponent<GarageViews>();

    // The showroom view: its set, its manager and its widgets.
    ShowroomSet showroomSet = buildShowroomSet(scene);
    GameObject& showroom = kit::group(menu, "Showroom", Layout::fill());
    auto& stage = showroom.addComponent<ShowroomStage>();
    stage.stage = showroomSet.root;
    stage.backdrop = &backdrop;
    stage.sun = {Vec3{-0.2f, -1, -0.5f}.normalized(), Color::hex(0xf0f3ff), 1.0f};
    stage.ambient = Color::hex(0x4a5366);
    // The car stands about 10.4 m from the camera and the wall's front 17.6 m at its nearest, so
    // the fog leaves the car clear and sets in around the wall. The colour is fixed here because
    // this stage is given no sky.
    stage.fog = {.enabled = true,
                 .color = Color::hex(0x141b28),
                 .colorFromSky = false,
                 .start = 18,
                 .end = 60};
    auto& garage = showroom.addComponent<VehicleMenuManager>();
    garage.menuManger = m;
    garage.GarageCars = showroomSet.cars;
    garage.target = showroomSet.exit;
    garage.speed = 14;
    // Looked up by name while building, so the button has to be in the scene before this function
    // is called.
    garage.back = scene.findByName("backButton", true);
    // In id order like GarageCars: an index into one must mean the same vehicle in the other.
    garage.carNames.assign(kVehicleNames, kVehicleNames + kVehicleCount);
    buildShowroomView(showroom, nav, garage);
    // Runs the same two calls as the arrows on screen. Each view carries its own, tied to its own
    // manager, so the keys browse the line-up of the view they belong to.
    auto& keys = showroom.addComponent<BrowseKeys>();
    keys.menuManger = m;
    keys.previous = [g = &garage] { g->loadPreviousCar(); };
    keys.next = [g = &garage] { g->loadNextCar(); };

    // The off-road view, a screen of the same menu.
    LotSet lotSet = buildLotSet(scene);
    GameObject& offRoad = kit::group(menu, "OffRoadShowroom", Layout::fill());
    auto& lotStage = offRoad.addComponent<ShowroomStage>();
    lotStage.stage = lotSet.root;
    lotStage.backdrop = &backdrop;
    lotStage.sun = {Vec3{-0.5f, -0.7f, 0.5f}.normalized(), Color::hex(0xfff0d8), 1.0f};
    lotStage.ambient = Color::hex(0x7f8ea3);
    // Trees stand at most 34 m from the middle and the camera at most 13 m, so they stay within 47
    // m, clear of the fog. It is complete at 190 m, just short of the camera's far plane at 200.
    lotStage.fog = {.enabled = true, .start = 60, .end = 190};
    lotStage.sky = SkyMaterial::create(
        {Color::hex(0x3c78c8), Color::hex(0xe6dcc8), Color::hex(0x9c8a70), 0.7f}, "off-road sky");
    auto& lot = offRoad.addComponent<VehicleMenuManagerOffRoad>();
    lot.menuManger = m;
    lot.GarageCars = lotSet.cars;
    lot.garageOrbitCamera = lotSet.orbit;
    lot.carNames.assign(kVehicleNames, kVehicleNames + kVehicleCount);
    buildOffRoadView(offRoad, nav, lot);
    auto& lotKeys = offRoad.addComponent<BrowseKeys>();
    lotKeys.menuManger = m;
    lotKeys.previous = [l = &lot] { l->loadPreviousCar(); };
    lotKeys.next = [l = &lot] { l->loadNextCar(); };
    // The menu opens on the showroom; the off-road view waits until it is asked for.
    offRoad.setActive(false);

    views.showroom = &showroom;
    views.offRoad = &offRoad;
    views.garage = &garage;
    views.offRoadGarage = &lot;

    // Shared by both views: the switch between them, the way back and the way on.
    GarageViews* v = &views;
    // This button and its counterpart below have the same place and size but belong to different
    // views, so the switch back appears where the switch over was.
    ui::Button& toLot = kit::button(
        showroom, "showOffRoadView", Layout::at({1, 0}, {200, 56}, {-130, 112}), "Off-road",
        [v] { v->showOffRoadView(); }, theme::quiet, 26);
    toLot.picture = {"flag", theme::text};
    kit::button(
        offRoad, "showShowroomView", Layout::at({1, 0}, {200, 56}, {-130, 112}), "Showroom",
        [v] { v->showShowroomView(); }, theme::quiet, 26);
    // NEXT and Menu hang on the menu itself rather than on a view, so they stay in place when the
    // views change.
    kit::button(
        menu, "openGameModesMenu", Layout::at({1, 1}, {240, 84}, {-160, -80}), "NEXT",
        [m] { m->openGameModesMenu(); }, theme::primary, 40);
    kit::button(
        menu, "BackToStartMenu", Layout::at({0, 1}, {200, 64}, {140, -80}), "Menu",
        [m] { m->BackToStartMenu(); }, theme::quiet);

    // Built once for both views, and after them, since the popups' actions need the views and the
    // showroom's manager.
    buildPopups(scene, nav, views, garage);
}

}  // namespace scenes

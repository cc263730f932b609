// One physics step of a race scene through the component layer: a closed ring track of box
// pieces and a mesh half, twelve checkpoint triggers, the player's car (driven through its
// DriveInput as the autopilot does) and five AI cars on a waypoint path. Each iteration is one
// frame of 0.02 s: the components' physics-step hooks, the scene's PhysicsSystem (transforms
// in, world step, poses out, trigger delivery) and the frame hooks (follow camera, wheels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/car_camera.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_templates.h"

using namespace engine;

namespace {

constexpr float kRadius = 120.0f;       // metres to the middle of the road
constexpr float kRoadHalfWidth = 7.0f;  // metres
constexpr int kBoxPieces = 90;          // boxes along the first half of the ring
constexpr int kMeshSegments = 60;       // mesh segments along the second half
constexpr int kOpponents = 5;
constexpr int kCheckpoints = 12;
constexpr int kWaypoints = 24;

Vec3 onRing(float angle, float radius, float height = 0) {
    return {radius * std::sin(angle), height, radius * std::cos(angle)};
}

// Facing along the ring (the way the angle grows), +X pointing outward.
Quat alongRing(float angle) {
    return Quat::angleAxis(angle * kRadToDeg + 90, Vec3::up());
}

size_t triggerEnters = 0;

class Checkpoint : public Component {
  protected:
    void onTriggerEnter(Collider& /*other*/) override { ++triggerEnters; }
};

// Fills the player's DriveInput as the headless autopilot would: aim a little ahead on the
// ring, hold about 90 km/h.
class Autopilot : public Component {
  public:
    CarController* car = nullptr;

  protected:
    void onFixedUpdate() override {
        Vec3 p = car->transform().position();
        float a = std::atan2(p.x, p.z) + 0.12f;
        Vec3 to = car->transform().inverseTransformDirection(onRing(a, kRadius) - p);
        car->input.steer = std::clamp(std::atan2(to.x, to.z) * kRadToDeg / 25, -1.0f, 1.0f);
        car->input.throttle = car->speed() < 90 ? 1.0f : 0.0f;
    }
};

void buildTrack(Scene& scene) {
    for (int i = 0; i < kBoxPieces; ++i) {
        float a = kPi * (i + 0.5f) / kBoxPieces;
        GameObject& piece = scene.createObject("Road");
        piece.transform().setPosition(onRing(a, kRadius, -0.5f));
        piece.transform().setRotation(alongRing(a));
        piece.addComponent<BoxCollider>().size = {2 * kRoadHalfWidth, 1,
                                                  kPi * kRadius / kBoxPieces + 0.1f};
    }
    // Second half: one mesh of road and two low kerbs.
    auto mesh = std::make_shared<TriangleMesh>();
    const float rings[] = {kRadius - kRoadHalfWidth - 0.5f, kRadius - kRoadHalfWidth,
                           kRadius + kRoadHalfWidth, kRadius + kRoadHalfWidth + 0.5f};
    const float heights[] = {0.3f, 0.0f, 0.0f, 0.3f};
    for (int i = 0; i <= kMeshSegments; ++i) {
        float a = kPi + kPi * i / kMeshSegments;
        for (int k = 0; k < 4; ++k) mesh->positions.push_back(onRing(a, rings[k], heights[k]));
    }
    for (uint32_t i = 0; i < kMeshSegments; ++i) {
        for (uint32_t k = 0; k < 3; ++k) {
            uint32_t a = i * 4 + k, b = a + 1, c = a + 4, d = a + 5;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    }
    scene.createObject("RoadMesh").addComponent<MeshCollider>().mesh = mesh;
    for (int i = 0; i < kCheckpoints; ++i) {
        float a = 2 * kPi * (i + 0.25f) / kCheckpoints;
        GameObject& gate = scene.createObject("Checkpoint");
        gate.transform().setPosition(onRing(a, kRadius, 2));
        gate.transform().setRotation(alongRing(a));
        auto& box = gate.addComponent<BoxCollider>();
        box.size = {2 * kRoadHalfWidth, 4, 1};
        box.isTrigger = true;
        gate.addComponent<Checkpoint>();
    }
    auto& path = scene.createObject("Path").addComponent<WaypointPath>();
    for (int i = 0; i < kWaypoints; ++i)
        path.points.push_back(onRing(2 * kPi * i / kWaypoints, kRadius));
}

struct RaceScene {
    CarController* player = nullptr;
    std::vector<CarController*> opponents;

    RaceScene() {
        log::setStderr(false);
        Runtime::resetForTest();
        SceneManager::registerScene("Race", 0, [this](Scene& s) {
            buildTrack(s);
            GameObject& car = instantiate(s, carTemplate(), onRing(0, kRadius, 1), alongRing(0));
            player = car.getComponent<CarController>();
            player->readDevices = false;
            car.addComponent<Autopilot>().car = player;
            s.createObject("MainCamera").addComponent<CarCamera>().target = &car.transform();
            for (int i = 0; i < kOpponents; ++i) {
                CarTemplateOptions o;
                o.role = VehicleRole::Opponent;
                o.opponentDrives = true;
                o.opponentTopSpeed = 80.0f + 5 * i;
                float a = 2 * kPi * (i + 1) / (kOpponents + 1);
                float lane = i % 2 ? -3.0f : 3.0f;
                GameObject& ai =
                    instantiate(s, carTemplate(o), onRing(a, kRadius + lane, 1), alongRing(a));
                opponents.push_back(ai.getComponent<CarController>());
            }
        });
        Runtime::loadSceneNow("Race");
    }
    ~RaceScene() { Runtime::resetForTest(); }

    uint64_t steps() {
        return SceneManager::activeScene().system<PhysicsSystem>().world().stepCount();
    }
    int offTrack() const {
        int n = player->transform().position().y < -5 ? 1 : 0;
        for (CarController* c : opponents) n += c->transform().position().y < -5 ? 1 : 0;
        return n;
    }
};

void BM_PhysicsRaceStep(benchmark::State& state) {
    RaceScene race;
    for (int i = 0; i < 200; ++i) Runtime::frame(Time::kFixedDeltaTime);  // land and get going
    uint64_t before = race.steps();
    triggerEnters = 0;
    for (auto _ : state) Runtime::frame(Time::kFixedDeltaTime);
    double frames = static_cast<double>(state.iterations());
    double speed = race.player->speed();
    for (CarController* c : race.opponents) speed += c->speed();
    state.counters["physics_steps_per_frame"] = static_cast<double>(race.steps() - before) / frames;
    state.counters["cars"] = 1 + kOpponents;
    state.counters["mean_speed_kmh"] = speed / (1 + kOpponents);
    state.counters["cars_off_track"] = race.offTrack();
    state.counters["checkpoint_enters"] = static_cast<double>(triggerEnters);
}
BENCHMARK(BM_PhysicsRaceStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

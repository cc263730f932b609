// One 0.02 s physics step of a race: a closed ring track of boxes and triangles, the player's car
// and five opponents driving round it, and a dozen checkpoint triggers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/world.h"

using namespace engine;
using namespace engine::physics;

namespace {

constexpr float kRadius = 120.0f;       // metres to the middle of the road
constexpr float kRoadHalfWidth = 7.0f;  // metres
constexpr int kBoxPieces = 90;          // boxes along the first half of the ring
constexpr int kMeshSegments = 60;       // mesh segments along the second half
constexpr int kCars = 6;
constexpr int kTriggers = 12;

Vec3 onRing(float angle, float radius, float height = 0) {
    return {radius * std::sin(angle), height, radius * std::cos(angle)};
}

// Facing along the ring (the way the angle grows), +X pointing outward.
Quat alongRing(float angle) {
    return Quat::angleAxis(angle * kRadToDeg + 90, Vec3::up());
}

struct Race {
    PhysicsWorld world;
    std::vector<PhysicsWorld::SpawnedVehicle> cars;
    std::vector<float> targetSpeed;
    size_t triangles = 0;
    size_t events = 0;
    size_t resets = 0;

    Race() {
        // First half: box pieces, each a tangent slab 1 m thick with its top at y = 0.
        for (int i = 0; i < kBoxPieces; ++i) {
            float a = kPi * (i + 0.5f) / kBoxPieces;
            BodyDef d;
            d.type = BodyType::Static;
            d.position = onRing(a, kRadius, -0.5f);
            d.rotation = alongRing(a);
            BodyId piece = world.createBody(d);
            float halfLength = kPi * kRadius / kBoxPieces * 0.5f + 0.05f;
            ColliderDef road = ColliderDef::box({kRoadHalfWidth, 0.5f, halfLength});
            road.userId = 1;
            world.addCollider(piece, road);
        }
        // Second half: one mesh of road and two low kerbs.
        std::vector<Vec3> positions;
        std::vector<uint32_t> indices;
        const float rings[] = {kRadius - kRoadHalfWidth - 0.5f, kRadius - kRoadHalfWidth,
                               kRadius + kRoadHalfWidth, kRadius + kRoadHalfWidth + 0.5f};
        const float heights[] = {0.3f, 0.0f, 0.0f, 0.3f};
        for (int i = 0; i <= kMeshSegments; ++i) {
            float a = kPi + kPi * i / kMeshSegments;
            for (int k = 0; k < 4; ++k) positions.push_back(onRing(a, rings[k], heights[k]));
        }
        for (uint32_t i = 0; i < kMeshSegments; ++i) {
            for (uint32_t k = 0; k < 3; ++k) {
                uint32_t a = i * 4 + k, b = a + 1, c = a + 4, d = a + 5;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
        triangles = indices.size() / 3;
        BodyDef d;
        d.type = BodyType::Static;
        BodyId mesh = world.createBody(d);
        ColliderDef road = ColliderDef::triangleMesh(*world.createMesh(positions, indices));
        road.userId = 1;
        world.addCollider(mesh, road);
        // Checkpoints across the road.
        for (int i = 0; i < kTriggers; ++i) {
            float a = 2 * kPi * (i + 0.25f) / kTriggers;
            d.position = onRing(a, kRadius, 2);
            d.rotation = alongRing(a);
            BodyId gate = world.createBody(d);
            ColliderDef c = ColliderDef::box({kRoadHalfWidth, 2, 0.5f});
            c.isTrigger = true;
            c.userId = 100 + i;
            world.addCollider(gate, c);
        }
        for (int i = 0; i < kCars; ++i) {
            float a = 2 * kPi * i / kCars;
            float lane = (i % 2 ? -3.0f : 3.0f);
            cars.push_back(world.spawnVehicle(carPreset(), onRing(a, kRadius + lane, 0.7f),
                                              alongRing(a), 10 + i));
            targetSpeed.push_back(24.0f + i);
        }
    }

    // Steers each car at a point on the ring a little ahead of it, as the AI cars will.
    void drive() {
        for (size_t i = 0; i < cars.size(); ++i) {
            Pose p = world.pose(cars[i].body);
            if (p.position.y < -20) {  // fell off: put it back on the road
                float a = std::atan2(p.position.x, p.position.z);
                world.teleport(cars[i].body, onRing(a, kRadius, 0.7f), alongRing(a), true);
                ++resets;
                continue;
            }
            float a = std::atan2(p.position.x, p.position.z) + 0.12f;
            Vec3 to = onRing(a, kRadius) - p.position;
            Vec3 f = p.rotation.forward(), r = p.rotation.right();
            float steer = std::atan2(dot(to, r), dot(to, f)) * kRadToDeg;
            steer = std::clamp(steer, -20.0f, 20.0f);
            float speed = world.forwardSpeed(cars[i].vehicle);
            float torque = speed < targetSpeed[i] ? 1500.0f : 0.0f;
            for (int w = 0; w < 4; ++w) {
                WheelInput in;
                in.motorTorque = w >= 2 ? torque : 0;
                in.steerAngle = w < 2 ? steer : 0;
                world.setWheelInput(cars[i].vehicle, w, in);
            }
        }
    }

    void step() {
        drive();
        world.step(0.02f);
        events += world.triggerEvents().size();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Race race;
    for (int i = 0; i < 200; ++i) race.step();  // land and get going
    for (auto _ : state) {
        race.step();
        benchmark::DoNotOptimize(race.events);
    }
    float speed = 0;
    for (auto& car : race.cars) speed += race.world.forwardSpeed(car.vehicle);
    state.counters["triangles"] = static_cast<double>(race.triangles);
    state.counters["boxes"] = kBoxPieces;
    state.counters["cars"] = kCars;
    state.counters["mean_speed_m_s"] = speed / kCars;
    state.counters["cars_fallen_off"] = static_cast<double>(race.resets);
    state.counters["trigger_events_per_step"] =
        static_cast<double>(race.events) / static_cast<double>(state.iterations() + 200);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

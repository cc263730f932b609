// The renderer's CPU side: culling and sorting a race-sized scene, the particle and skid-mark
// simulations, and building track geometry at level load. The GPU side is measured by the
// render_demo program under a real (or virtual) display.
#include <benchmark/benchmark.h>

#include "platform/render/geometry.h"
#include "platform/render/render_server.h"

using namespace engine;

namespace {

// Fills a server from createNullRenderServer with fixed content and hands ownership to the caller.
// Nothing is random, so each run culls and sorts the same scene.
std::unique_ptr<RenderServer> raceScene() {
    auto rs = createNullRenderServer({1280, 720});
    MeshId meshes[4] = {
        rs->createMesh(geometry::box({2, 2, 2})), rs->createMesh(geometry::straight(30).mesh),
        rs->createMesh(geometry::carBody().body), rs->createMesh(geometry::wheel(0.34f, 0.26f))};
    MaterialId mats[3] = {rs->createMaterial({}), rs->createMaterial({Color(1, 0, 0)}),
                          rs->createMaterial({Color(0, 1, 0)})};
    for (int i = 0; i < 400; ++i) {
        // 37 and 91 share no factor with 400, so the 400 instances get 400 different x values and
        // 400 different z values, from -200 to 199. For i = 11, 407 % 400 = 7 gives x = -193 and
        // 1001 % 400 = 201 gives z = 1.
        float x = static_cast<float>((i * 37) % 400) - 200,
              z = static_cast<float>((i * 91) % 400) - 200;
        // Four meshes against three materials give twelve pairings. The i % 20 value covers 14 and
        // 16, the two indices for which BM_CullAndSortFrame sets a cull distance.
        rs->createInstance(
            {meshes[i % 4], mats[i % 3], Mat4::translation({x, 0, z}), i % 20, true});
    }
    for (int i = 0; i < 12; ++i) {
        LightDesc l;
        // Lights stand 10 apart from x = -60 to 50; with a range of 8, neighbours overlap.
        l.position = {static_cast<float>(i * 10 - 60), 2, 20};
        l.range = 8;
        rs->createLight(l);
    }
    return rs;
}

void BM_CullAndSortFrame(benchmark::State& state) {
    auto rs = raceScene();
    CameraDesc cam;
    cam.layerCullDistances[14] = 120;
    cam.layerCullDistances[16] = 80;
    float a = 0;
    for (auto _ : state) {
        // The camera turns one degree per iteration, so the time averages over many views instead
        // of one fixed visible set.
        cam.rotation = Quat::angleAxis(a += 1.0f, Vec3::up());
        rs->render(cam);
        benchmark::DoNotOptimize(rs->lastFrameStats().instancesDrawn);
    }
}
BENCHMARK(BM_CullAndSortFrame);

void BM_RainUpdate(benchmark::State& state) {
    auto rs = createNullRenderServer();
    EmitterDesc rain;
    rain.rate = 1500;
    rain.lifetimeMin = rain.lifetimeMax = 1.3f;
    rain.speedMin = rain.speedMax = 22;
    rain.direction = {0, -1, 0};
    rain.shape = EmitterShape::Box;
    rain.shapeSize = {60, 1, 60};
    // 1500 particles a second living 1.3 s settle at about 1950, which stays under this cap.
    rain.maxParticles = 2200;
    EmitterId e = rs->createEmitter(rain);
    // 120 updates cover 2 s, longer than the 1.3 s lifetime, so particles already expire as fast
    // as they appear when timing starts.
    for (int i = 0; i < 120; ++i) rs->update(1.0f / 60);  // reach the steady state
    for (auto _ : state) {
        rs->update(1.0f / 60);
        benchmark::DoNotOptimize(rs->particleCount(e));
    }
}
BENCHMARK(BM_RainUpdate);

void BM_SkidSections(benchmark::State& state) {
    auto rs = createNullRenderServer();
    SkidStripId strip = rs->createSkidStrip({});
    // Each wheel keeps the value returned for its previous section and passes it back to continue
    // its own track; -1 means there is none yet.
    int last[4] = {-1, -1, -1, -1};
    float z = 0;
    for (auto _ : state) {
        z += 0.3f;
        for (int w = 0; w < 4; ++w)
            last[w] = rs->addSkidSection(strip, {w * 1.6f, 0, z}, Vec3::up(), 0.9f, last[w]);
    }
}
BENCHMARK(BM_SkidSections);

void BM_BuildLoopPiece(benchmark::State& state) {
    // The piece is built and freed on each pass, so the time includes its allocations.
    for (auto _ : state) benchmark::DoNotOptimize(geometry::loop(14, 13).mesh.vertexCount());
}
BENCHMARK(BM_BuildLoopPiece);

}  // namespace

BENCHMARK_MAIN();

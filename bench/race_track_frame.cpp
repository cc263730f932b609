// One frame of the real "Race_Track_01" scene, headless: the scene exactly as the game builds it
// (circuit of mesh pieces, paddocks and crates, finish triggers, reset zones, fall zone, the
// player's car parked on the grid, three AI cars lapping, dressed with weather, skid marks,
// brake lights, smoke and police lamps). Each iteration is one 0.02 s frame: one physics step
// with the components' hooks, trigger delivery and the frame hooks; nothing is drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/storage.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/car_controller.h"
#include "scenes/scenes.h"

using namespace engine;

namespace {

void BM_RaceTrack01Frame(benchmark::State& state) {
    log::setStderr(false);
    // The scene makes the progress record when none exists: keep its save file out of the
    // player's data directory.
    std::string dir = (std::filesystem::temp_directory_path() / "varnok-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()) || !Storage::setDataDir(dir)) {
        state.SkipWithError("no temporary data directory");
        return;
    }
    Runtime::resetForTest();
    scenes::registerAll();
    Runtime::loadSceneNow("Race_Track_01");
    for (int i = 0; i < 250; ++i) Runtime::frame(Time::kFixedDeltaTime);  // off the grid
    auto& world = SceneManager::activeScene().system<PhysicsSystem>().world();
    uint64_t before = world.stepCount();
    for (auto _ : state) Runtime::frame(Time::kFixedDeltaTime);
    double speed = 0;
    int laps = 0;
    auto cars = SceneManager::activeScene().findObjectsOfType<AICar>();
    for (AICar* ai : cars) {
        speed += ai->car()->speed();
        laps += ai->lapCounter - 1;
    }
    state.counters["physics_steps_per_frame"] =
        static_cast<double>(world.stepCount() - before) / static_cast<double>(state.iterations());
    state.counters["ai_cars"] = static_cast<double>(cars.size());
    state.counters["ai_mean_kmh"] = cars.empty() ? 0 : speed / static_cast<double>(cars.size());
    state.counters["ai_laps"] = laps;
    Runtime::resetForTest();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RaceTrack01Frame)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();

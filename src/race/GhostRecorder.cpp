#include "race/GhostRecorder.h"

#include <cmath>

#include "platform/core/time.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"
#include "state/ghost_file.h"

void GhostRecorder::onFixedUpdate() {
    if (ended_) return;
    const bool on = MConstants::isGameStarted && !MConstants::isGameOver;
    if (!on) {
        // The step after the last one of the run: the pose the run ended in.
        if (recording_) {
            sample();
            ended_ = true;
        }
        return;
    }
    if (!recording_) {
        recording_ = true;
        run_.stepMs = static_cast<int32_t>(std::lround(engine::Time::fixedDeltaTime() * 1000));
        if (VehicleSpawner* spawner = VehicleSpawner::instance)
            run_.vehicle = spawner->selectedCarIndex + 1;
    }
    sample();
}

void GhostRecorder::sample() {
    if (!fits_) return;
    if (run_.samples.size() >= kMaxGhostSamples) {
        fits_ = false;
        run_.samples.clear();
        run_.samples.shrink_to_fit();
        return;
    }
    VehicleSpawner* spawner = VehicleSpawner::instance;
    if (const engine::Transform* t = spawner ? spawner->drivenVehicle() : nullptr) {
        run_.add(t->position(), t->rotation());
    } else if (!run_.samples.empty()) {
        // No vehicle this step: the ghost holds still rather than fall behind the clock.
        run_.samples.push_back(run_.samples.back());
    }
}

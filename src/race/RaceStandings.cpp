/*
 * Refreshes the lap and place labels every frame. Cars are compared by progress, counted in laps:
 * completed laps plus the fraction driven since the finish line. A lap counter of 1 means that no
 * lap is completed yet, hence the minus one in the calls.
 */
#include "race/RaceStandings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vehicles/ai_car.h"
#include "race/CircuitPath.h"
#include "race/LevelsManager.h"
#include "race/VehicleSpawner.h"

void RaceStandings::onUpdate() {
    LevelsManager* lm = LevelsManager::instance;
    VehicleSpawner* spawner = VehicleSpawner::instance;
    // A zero length would make progress divide by zero.
    if (!lm || !path || path->length() <= 0) return;
    const int laps = lm->currentLevelsNumbersOfLaps;
    if (lapLabel)
        lapLabel->text = "LAP " + std::to_string(std::clamp(lm->PlayerLaps, 1, laps)) + "/" +
                         std::to_string(laps);
    if (!placeLabel || !spawner || !spawner->playerTransform) return;
    int place = 1;
    // In a 2-lap race a counter of 3 means finished, and the place no longer depends on where the
    // cars are.
    if (lm->PlayerLaps > laps) {
        place = lm->PlayerPosition;
    } else {
        float mine = progress(spawner->playerTransform->position(), lm->PlayerLaps - 1);
        for (engine::AICar* car : opponents) {
            if (!car) continue;
            bool finished = car->lapCounter > laps;
            // A tie does not cost the player a place.
            if (finished || progress(car->transform().position(), car->lapCounter - 1) > mine)
                ++place;
        }
    }
    placeLabel->text = "POS " + std::to_string(place) + "/" + std::to_string(opponents.size() + 1);
}

float RaceStandings::progress(engine::Vec3 p, int lapsDone) const {
    float total = path->length();
    // Adding total keeps the value from going negative before the line: with total 1000, finishAt
    // 100 and distance 50 it is 950, or 0.95 of a lap.
    float since = std::fmod(path->distanceOf(p) - finishAt + total, total);
    return static_cast<float>(lapsDone) + since / total;
}

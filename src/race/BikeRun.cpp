/*
 * Checks on each update whether the spawner has a player vehicle, then makes it the switcher's
 * only bike and activates entry 0.
 */
#include "race/BikeRun.h"

#include "platform/vehicles/bike.h"
#include "race/VehicleSpawner.h"

void BikeRun::onUpdate() {
    if (done_ || !switcher || !VehicleSpawner::instance ||
        !VehicleSpawner::instance->playerTransform)
        return;
    done_ = true;
    switcher->bikes = {&VehicleSpawner::instance->playerTransform->gameObject()};
    switcher->activate(0);
}

// The five vehicles a player can choose, as every scene builds them: the look of each, the
// template options the race and the garage's showroom share, and the top speed that the
// garage's speed stat gives.
#pragma once

#include "effects/looks.h"
#include "platform/core/math.h"
#include "platform/vehicles/vehicle_templates.h"

namespace engine {
class GameObject;
}

namespace scenes {

inline constexpr int kVehicleCount = 5;  ///< ids 1 to 5

/// What vehicle `id` looks like; the first vehicle's look for ids outside 1 to 5.
effects::CarLook playerCarLook(int id);

/// The player's car template options of vehicle `id` ("PlayerCar<id>", its look): what the level
/// scene and the circuits spawn and what the garage puts on show.
engine::CarTemplateOptions playerCarOptions(int id);

/// The body colour of vehicle `id` (the colour of its look).
engine::Color vehicleColour(int id);

/// How vehicle `id` looks as a car and as a motorbike: what the race scenes hang on its
/// template, and what the ghost of a run driven with it wears.
engine::VehicleVisuals carLook(int id);
engine::VehicleVisuals bikeLook(int id);

/// Gives the car under `root` the top speed of vehicle `id`'s speed stat in the progress record
/// (nothing without a record or a car controller).
void applyGarageStats(engine::GameObject& root, int id);

}  // namespace scenes

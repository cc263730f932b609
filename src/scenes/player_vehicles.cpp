#include "scenes/player_vehicles.h"

#include <string>

#include "effects/looks.h"
#include "platform/core/object.h"
#include "platform/vehicles/car_controller.h"
#include "state/PlayerDataController.h"

namespace scenes {

namespace {
using engine::geometry::CarShape;

// From the starter to the fastest, as the garage's stats climb: a hatchback, a sports coupe, a
// muscle car, a rally off-roader and a wedge.
constexpr effects::CarLook kLooks[kVehicleCount] = {
    {.body = engine::Color::hex(0xd9342b), .shape = CarShape::Hatchback},
    {.body = engine::Color::hex(0x2d6cdf), .shape = CarShape::Coupe},
    {.body = engine::Color::hex(0xf2b705), .shape = CarShape::Muscle},
    {.body = engine::Color::hex(0x1f9e5a), .shape = CarShape::Rally},
    {.body = engine::Color::hex(0x7b2cbf), .shape = CarShape::Wedge}};
/// km/h added to the speed stat: the first car's 80 gives 150 km/h.
constexpr float kTopSpeedBase = 70;

// Turns 0 or 6 into 1, so that known(id) - 1 stays inside kColours.
int known(int id) {
    return id >= 1 && id <= kVehicleCount ? id : 1;
}
}  // namespace

effects::CarLook playerCarLook(int id) {
    return kLooks[known(id) - 1];
}

engine::CarTemplateOptions playerCarOptions(int id) {
    const effects::CarLook look = playerCarLook(id);
    engine::CarTemplateOptions o;
    // Uses the corrected id, so name and look agree: id 9 gives "PlayerCar1".
    o.name = "PlayerCar" + std::to_string(known(id));
    o.police = look.police;
    o.visuals = effects::carVisuals(look);
    return o;
}

engine::Color vehicleColour(int id) {
    return playerCarLook(id).body;
}

engine::VehicleVisuals carLook(int id) {
    return effects::carVisuals(playerCarLook(id));
}

engine::VehicleVisuals bikeLook(int id) {
    return effects::bikeVisuals(vehicleColour(id));
}

void applyGarageStats(engine::GameObject& root, int id) {
    auto* car = root.getComponent<engine::CarController>();
    if (!car || !PlayerDataController::Instance) return;
    const auto& cars = PlayerDataController::Instance->playerData.CarsList;
    // The lower bound also keeps id - 1 from wrapping round to a huge size_t.
    if (id >= 1 && id <= static_cast<int>(cars.size()))
        car->topSpeedOverride = kTopSpeedBase + cars[static_cast<size_t>(id - 1)].Speed;
}

}  // namespace scenes

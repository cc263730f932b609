/*
 * Polls the vehicle's controller every physics step and switches the lamp objects only when their
 * state has to change. onStart looks for a car controller first and a bike's only failing that,
 * then forces both lamp sets dark, so that flags and objects agree from the first step.
 */
#include "effects/LightsController.h"

#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"

void LightsController::onStart() {
    carController = gameObject().getComponentInParent<engine::CarController>();
    if (!carController)
        bikeController = gameObject().getComponentInParent<engine::BikeController>();
    setLights(false);
    setReverseLights(false);
}

float LightsController::brakeInput() const {
    if (carController) return carController->brakeInput();
    if (bikeController) return bikeController->brakeInput();
    return 0;
}

void LightsController::onFixedUpdate() {
    float brake = brakeInput();
    if (brake > 0 && !isLightOn)
        setLights(true);
    else if (brake == 0 && isLightOn)
        setLights(false);
    // Only a car reports a gear here, so a bike's reversing lamps stay dark.
    bool reversing = carController && carController->gear() < 0;
    if (reversing != isReversing) setReverseLights(reversing);
}

void LightsController::setLights(bool on) {
    isLightOn = on;
    for (engine::GameObject* light : Lights)
        if (light) light->setActive(on);
}

void LightsController::setReverseLights(bool on) {
    isReversing = on;
    for (engine::GameObject* light : ReverseLights)
        if (light) light->setActive(on);
}

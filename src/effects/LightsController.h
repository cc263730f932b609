// A vehicle's brake lights: on while the brake is applied, off when it is released; and a car's
// reversing lights, on while it is in reverse.
#pragma once

#include <vector>

#include "platform/core/object.h"

namespace engine {
class CarController;
class BikeController;
}  // namespace engine

class LightsController : public engine::Component {
  public:
    /// The brake-light objects (lamp meshes and their lights).
    std::vector<engine::GameObject*> Lights;
    /// The reversing-lamp objects.
    std::vector<engine::GameObject*> ReverseLights;

    bool lightsOn() const { return isLightOn; }
    bool reverseLightsOn() const { return isReversing; }

  protected:
    void onStart() override;
    void onFixedUpdate() override;

  private:
    void setLights(bool on);
    void setReverseLights(bool on);
    float brakeInput() const;

    engine::CarController* carController = nullptr;
    // A motorbike reports its brake the same way.
    engine::BikeController* bikeController = nullptr;
    bool isLightOn = false;
    bool isReversing = false;
};

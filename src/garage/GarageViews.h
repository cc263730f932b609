// The garage's two views of the vehicles: the showroom (drive-out switches, upgrades and stat
// bars) and the off-road lot (vehicles on the ground under an orbit camera). One is shown at a
// time; the unlock pop-up's confirmation buys through the one on screen.
#pragma once

#include "platform/core/object.h"

class VehicleMenuManager;
class VehicleMenuManagerOffRoad;

class GarageViews : public engine::Component {
  public:
    engine::GameObject* showroom = nullptr;
    engine::GameObject* offRoad = nullptr;
    VehicleMenuManager* garage = nullptr;
    VehicleMenuManagerOffRoad* offRoadGarage = nullptr;

    void showShowroomView();
    void showOffRoadView();
    /// The unlock of the view on screen.
    void Unlock();
    bool offRoadShown() const;
};

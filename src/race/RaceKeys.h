// The keyboard's way to the HUD's buttons: the pause key (Escape to start with) pauses and
// resumes, the reset key (R) puts the car back on the last reset point (not in photo mode, where
// R restores the time scale).
#pragma once

#include "platform/core/object.h"

class VehicleSpawner;

class RaceKeys : public engine::Component {
  public:
    VehicleSpawner* spawner = nullptr;

  protected:
    void onUpdate() override;
};

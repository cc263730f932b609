// Hands the motorbike to the bike switcher once the spawner has made it: the switcher turns its
// control on and points the camera at it, with its rider and chase views.
#pragma once

#include "platform/core/object.h"

namespace engine {
class BikeSwitcher;
}

class BikeRun : public engine::Component {
  public:
    engine::BikeSwitcher* switcher = nullptr;

  protected:
    void onUpdate() override;

  private:
    bool done_ = false;
};

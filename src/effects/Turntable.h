// Turns a prop slowly about its up axis for show (health kits, a vehicle on display).
#pragma once

#include "platform/core/object.h"

class Turntable : public engine::Component {
  public:
    float degreesPerSecond = 60;

  protected:
    void onUpdate() override;

  private:
    float angle_ = 0;
};

// A hazard that turns its object about its own up axis at a steady rate.
#pragma once

#include "platform/core/object.h"

class Spinner : public engine::Component {
  public:
    float degreesPerSecond = 90;

  protected:
    void onUpdate() override;

  private:
    float angle_ = 0;
};

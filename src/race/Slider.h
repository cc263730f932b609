// A hazard that slides its object to and fro along its own x axis.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

class Slider : public engine::Component {
  public:
    /// Metres either side of where the object starts.
    float reach = 4;
    /// The slide follows sin(t / period), t in seconds.
    float period = 1;

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    engine::Vec3 origin_;
    float t_ = 0;
};

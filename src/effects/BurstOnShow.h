// Emits a burst from the particle system on its object each time the object is shown (an
// explosion's fireball).
#pragma once

#include "platform/core/object.h"

class BurstOnShow : public engine::Component {
  public:
    /// Particles per burst.
    int count = 150;

  protected:
    void onShow() override;
};

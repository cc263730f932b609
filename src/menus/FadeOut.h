// Fades its image from opaque to clear each time it is shown, then hides it (the black curtain
// of a vehicle switch).
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"

class FadeOut : public engine::Component {
  public:
    /// Real seconds, so the fade runs while the game all but stands still.
    float seconds = 0.8f;

  protected:
    void onShow() override;

  private:
    engine::Routine fade();
};

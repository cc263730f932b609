// A hazard's hit: costs the player health once per pass, not on every step it overlaps.
#pragma once

#include "platform/core/object.h"

class HazardHit : public engine::Component {
  public:
    /// Seconds of game time after a hit before the same hazard can hit again.
    float cooldown = 1.2f;

  protected:
    void onTriggerEnter(engine::Collider& other) override;

  private:
    float readyAt_ = 0;
};

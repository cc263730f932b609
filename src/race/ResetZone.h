// Moves the reset point here when the player passes, so that a reset puts the vehicle back near
// where it was rather than on the start grid.
#pragma once

#include "platform/core/object.h"

class ResetZone : public engine::Component {
  public:
    /// The reset point this zone sets.
    engine::GameObject* point = nullptr;

  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

// The free-gold pop-up's offer: a rewarded video for gold. A watched video opens the
// congratulation pop-up, which pays; when no video can be had the no-video notice opens.
#pragma once

#include "platform/core/object.h"

class FreeGoldOffer : public engine::Component {
  public:
    /// Asks the ad facade for a rewarded video that pays free gold.
    void ShowRewardedAdd();
};

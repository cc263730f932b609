// The not-enough-money pop-up.
#pragma once

#include "platform/core/object.h"

class OutOfCashMenu : public engine::Component {
  public:
    /// The pop-up is about a vehicle (true) or an environment (false).
    static inline bool isCarBuy = false;
};

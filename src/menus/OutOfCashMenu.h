// The not-enough-money pop-up.
#pragma once

#include "platform/core/object.h"
#include "platform/core/program_reset.h"

class OutOfCashMenu : public engine::Component {
  public:
    /// The pop-up is about a vehicle (true) or an environment (false).
    static inline bool isCarBuy = false;
};

/// Every program reset puts these back to their start-up values.
inline const bool kOutOfCashMenuReset =
    engine::ProgramReset::add("OutOfCashMenu", {ENGINE_INITIAL(OutOfCashMenu, isCarBuy)});

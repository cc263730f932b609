// Pops its object in each time it is shown: scaled from nothing (x and y) to its own size in one
// second, easing in and out exponentially.
#pragma once

#include "platform/core/object.h"

class ScaleSample : public engine::Component {
  protected:
    void onShow() override;
};

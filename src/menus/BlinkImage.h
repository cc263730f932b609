// Makes a picture blink while its object is shown: on 0.3 seconds, off 0.3 seconds.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

class BlinkImage : public engine::Component {
  public:
    engine::ui::Image* flashingText = nullptr;

  protected:
    void onShow() override;

  private:
    engine::Routine blink();
};

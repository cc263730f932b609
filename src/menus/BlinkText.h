// Makes a text blink while its object is shown: on 0.3 seconds, off 0.3 seconds.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/widgets.h"

class BlinkText : public engine::Component {
  public:
    engine::ui::Label* flashingText = nullptr;

  protected:
    void onShow() override;

  private:
    engine::Routine blink();
};

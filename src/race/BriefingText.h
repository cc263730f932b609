// Puts the current level's mission briefing into the label on its object when shown.
#pragma once

#include "platform/core/object.h"

class BriefingText : public engine::Component {
  protected:
    void onShow() override;
};

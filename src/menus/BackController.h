// Back-key handler for scenes without the navigator: Escape goes back to the menu scene.
#pragma once

#include "platform/core/object.h"

class BackController : public engine::Component {
  protected:
    void onUpdate() override;
};

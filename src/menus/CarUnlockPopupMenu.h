// The vehicle unlock and upgrade pop-ups: each time one is shown it writes what the selected
// vehicle costs, its unlock price in gold or (the upgrade instance) its upgrade price in cash.
// The confirm buttons are wired in the scene to the garage's unlock and upgrade.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

struct PlayerDataSerializeable;

class CarUnlockPopupMenu : public engine::Component {
  public:
    engine::ui::Label* requiredCoins = nullptr;
    /// This instance is the upgrade pop-up.
    bool isUpgrade = false;

  protected:
    void onShow() override;

  private:
    PlayerDataSerializeable* playerData = nullptr;
};

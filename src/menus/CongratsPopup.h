// The congratulation pop-up after a watched rewarded video: shows the gold it pays and pays it.
// The video was watched, so the gold is owed: it is paid when the pop-up goes, collected or not.
#pragma once

#include <cstdint>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class CongratsPopup : public engine::Component {
  public:
    /// Gold paid.
    int32_t Reward = 50;
    engine::ui::Label* requiredCoins = nullptr;

    /// Pays the reward once per showing, saves the progress record and redraws the balances.
    void giveReward();

  protected:
    void onShow() override;
    void onHide() override;

  private:
    bool owed_ = false;
};

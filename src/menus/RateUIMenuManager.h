// The two-page rate-us dialog: first whether the player enjoys the game, then the invitation to
// rate it. It always opens on its first page.
#pragma once

#include "platform/core/object.h"

class RateUIMenuManager : public engine::Component {
  public:
    /// The question whether the player enjoys the game.
    engine::GameObject* UI1 = nullptr;
    /// The invitation to rate.
    engine::GameObject* UI2 = nullptr;

    /// From the first page to the second.
    void enjoyingGame();
    /// Hides the dialog; it may ask again another time.
    void closeRateUs();
    /// Hides the dialog, opens the store page and records the answer for good (saved).
    void RateUSURL();
    /// Hides the dialog and records that it must not ask again (saved).
    void NeverShoRateUS();

  protected:
    void onShow() override;

  private:
    void answered();
};

// The mode menu: free driving, the level mode (through the environment menu) and a button that
// goes straight into the level scene.
#pragma once

#include "platform/core/object.h"

class ModeSelectionMenu : public engine::Component {
  public:
    /// Bound to the three mode buttons with 1 (free drive), 2 (levels) and 3 (straight in).
    void SelectMode(int id);

  protected:
    /// Each showing asks the ad facade for its first-time-aware interstitial.
    void onShow() override;

  private:
    void LoadLevel(int id);
};

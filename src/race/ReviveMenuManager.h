// The two screens that interrupt a run: the revive offer after a loss and the pause screen. Both
// hold the game almost still (time scale 0.001) and mute the sound while open.
#pragma once

#include "platform/core/object.h"

class ReviveMenuManager : public engine::Component {
  public:
    void NoRevive();
    void YesRevive();

  protected:
    void onShow() override;
};

class PauseMenuManager : public engine::Component {
  public:
    void Resume();
    void Continue();
    void Retry();

  protected:
    void onShow() override;
};

/// Back to full speed with the volume of the sound setting (0 without a progress record).
void restoreTimeAndSound();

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
    /// Retry plays this scene again instead of loading the level scene of the record's
    /// environment (a stand-alone track).
    bool retryReplaysScene = false;

    void Resume();
    void Continue();
    void Retry();

  protected:
    void onShow() override;
};

/// Back to full speed with the volume of the sound setting (0 without a progress record).
void restoreTimeAndSound();
/// Plays the running scene again: full speed and sound, the loading screen, a fresh load of the
/// scene and an interstitial.
void replayActiveScene();

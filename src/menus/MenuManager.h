// The stand-alone scene chooser: one button for the car circuit, one for the bike track, and
// the back key quits.
#pragma once

#include "platform/core/object.h"

class MenuManager : public engine::Component {
  public:
    /// Loads "Race_Track_01" at once.
    void playCarScene();
    /// Loads "Race_Track_02-2" at once.
    void playBikeScene();

  protected:
    /// Escape quits the application. Where the chooser's buttons sit inside a screen of the
    /// navigator, its component is disabled so that the navigator keeps the back key.
    void onUpdate() override;
};

// Browsing a showroom from the keyboard and a gamepad: Left and Right, or the shoulder buttons (and
// the pad's left and right), run the screen's previous and next operations. Keys do nothing while a
// pop-up is open over the screen, so that the vehicle under an unlock or upgrade offer cannot
// change.
#pragma once

#include <functional>

#include "platform/core/object.h"

class MainMenuManager;

class BrowseKeys : public engine::Component {
  public:
    std::function<void()> previous;
    std::function<void()> next;
    /// The navigator whose pop-ups block the keys; none blocks nothing.
    MainMenuManager* menuManger = nullptr;

  protected:
    void onUpdate() override;
};

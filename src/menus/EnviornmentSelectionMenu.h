// The environment menu: the track sets with a price and a lock overlay each. An unlocked one
// starts at once; a locked one offers its unlock for gold, or says that the gold is short.
#pragma once

#include <cstdint>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class MainMenuManager;
struct PlayerDataSerializeable;

class EnviornmentSelectionMenu : public engine::Component {
  public:
    MainMenuManager* menuManger = nullptr;

    /// Bound to each environment button with its number.
    void SelectEnviornMent(int id);
    /// Bound to the confirm button of the unlock pop-up: pays for the chosen environment,
    /// saves and starts it.
    void UnlockEnviornment();
};

/// One environment button: its price, and the overlay hidden once the environment is unlocked.
class EnvironmentLockController : public engine::Component {
  public:
    int32_t EnvironmentId = 1;
    /// Shown over a locked environment's button by the scene.
    engine::GameObject* lockOverLay = nullptr;
    engine::ui::Label* priceText = nullptr;

  protected:
    void onShow() override;
};

/// The unlock pop-up's price of the chosen environment.
class EnvironmentPopupManager : public engine::Component {
  public:
    engine::ui::Label* requiredCoins = nullptr;

  protected:
    void onShow() override;

  private:
    PlayerDataSerializeable* playerData = nullptr;
};

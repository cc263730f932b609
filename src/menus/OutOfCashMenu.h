// The not-enough-money pop-up: each time it is shown it writes how much is missing and how much
// the player holds. For a vehicle or an environment that is gold against the unlock price; for
// an upgrade (isCarUpgrade, set by the navigator for the next showing) it is cash against the
// upgrade price, with the currency's pictures switched to match.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

struct PlayerDataSerializeable;

class OutOfCashMenu : public engine::Component {
  public:
    engine::ui::Label* totalCoins = nullptr;
    engine::ui::Label* requiredCoins = nullptr;
    /// Pictures of the currency beside the figures, switched between the two below.
    std::vector<engine::ui::Image*> currencyIcons;
    engine::ui::Picture goldPicture{"coin"};
    engine::ui::Picture cashPicture{"cash"};
    /// Says which money is short ("gold" or "cash").
    engine::ui::Label* currencyName = nullptr;

    /// The pop-up is about a vehicle (true) or an environment (false).
    static inline bool isCarBuy = false;
    /// The next showing is about an upgrade, paid in cash; that showing clears it.
    static inline bool isCarUpgrade = false;

  protected:
    void onShow() override;

  private:
    PlayerDataSerializeable* playerData = nullptr;
};

/// Every program reset puts these back to their start-up values.
inline const bool kOutOfCashMenuReset = engine::ProgramReset::add(
    "OutOfCashMenu",
    {ENGINE_INITIAL(OutOfCashMenu, isCarBuy), ENGINE_INITIAL(OutOfCashMenu, isCarUpgrade)});

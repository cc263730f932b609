// The rank-up pop-up: the rank about to be reached and the gold that comes with it.
//
// A rank is earned with experience: rank r + 1 needs 1000 × r × (r + 1) / 2 experience points
// (1000 for rank 2, 3000 for rank 3, 6000 for rank 4, ...), and each run pays 200 to 299, so a
// rank comes every few races at first and more slowly later. The main menu offers the pop-up
// whenever the record's experience has earned the next rank; a pop-up closed without collecting
// comes back the next time.
#pragma once

#include <cstdint>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

struct PlayerDataSerializeable;

class LevelUpMenuManager : public engine::Component {
  public:
    /// Gold paid.
    int32_t Reward = 50;
    engine::ui::Label* requiredCoins = nullptr;
    engine::ui::Label* rankText = nullptr;

    /// Pays the reward, raises the rank by one and saves; once per showing.
    void giveReward();

    /// Experience points rank `rank` needs (0 for rank 1 and below).
    static int64_t experienceFor(int32_t rank);
    /// The record's experience has earned the rank after its own.
    static bool isRankEarned(const PlayerDataSerializeable& record);

  protected:
    void onShow() override;

  private:
    bool paid_ = false;
};

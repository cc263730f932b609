// The results screen: win or loss panel, gold earned, rewards paid, stars recorded and revealed,
// the next level unlocked, and the ways on: retry, next level, skip, back to the menus, rate us.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class GameOverMenuManager : public engine::Component {
  public:
    GameOverMenuManager();

    engine::GameObject* WinUI = nullptr;
    engine::GameObject* FailUI = nullptr;
    engine::GameObject* SkipUI = nullptr;
    engine::GameObject* skipButton = nullptr;
    engine::GameObject* RateUsUI = nullptr;
    /// The win panel's way to the next level; hidden where there is none.
    engine::GameObject* nextLevelButton = nullptr;
    engine::ui::Label* goldReward = nullptr;
    engine::ui::Label* freeMode = nullptr;
    std::vector<engine::ui::Image*> starsList;
    /// Entry 0: an earned star; entry 1: a star not earned.
    std::vector<engine::ui::Picture> starsSpriteList;

    /// The scene's levels are the game's numbered levels (the level scene): a win on the newest
    /// unlocks the next one, a loss there offers a skip, and Next level plays on. A stand-alone
    /// track has none of these.
    bool numberedLevels = true;
    /// Retry plays this scene again instead of loading the level scene of the record's
    /// environment (a stand-alone track).
    bool retryReplaysScene = false;

    void Retry();
    void NextLevel();
    void Continue();
    void skipButtonClick();
    void skipLevelYesClick();
    void skipLevelNoClick();
    void closeRateUs();
    void RateUSURL();
    void NeverShoRateUS();

    /// Formats a time in seconds by one of thirteen keys ("00.0", "#0:00.00", ...); "error" for
    /// any other key.
    static std::string FloatToTime(float toConvert, const std::string* format);

  protected:
    void onShow() override;

  private:
    void setStars();
    /// The last level a run here can lead to: the scene's last numbered level, or 0.
    int lastLevel() const;
    int starsCount = 0;
    int shownLevel = 0;
};

// The level list: one button per level with its lock state and stars. An unlocked level starts
// at once; the level right after the last unlocked one can be unlocked by watching a video.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

class MainMenuManager;
struct PlayerDataSerializeable;

/// One level button.
class LevelUIController : public engine::Component {
  public:
    /// Level number, from 1.
    int32_t levelID = 1;
    /// Badge offering the unlock by video; shown on the next locked level while an ad is ready.
    engine::GameObject* freeLockedImage = nullptr;
    /// Padlock of the other locked levels.
    engine::GameObject* lockImage = nullptr;
    /// Look of an unlocked level that is not the current one.
    engine::ui::Button* levelButton = nullptr;
    /// Look of the current level, and of the locked ones.
    engine::ui::Button* levelButtonCurrent = nullptr;
    engine::ui::Label* levelNoText = nullptr;
    /// Star images, left to right.
    std::vector<engine::ui::Image*> starsList;
    /// Entry 0: an earned star; entry 1: an empty one.
    std::vector<engine::ui::Picture> starsSpriteList;
    /// The level's best time under the stars; hidden while it has none.
    engine::ui::Label* bestTimeText = nullptr;

    /// Redraws the button from the progress record.
    void RefreshState();

  protected:
    void onShow() override;

  private:
    PlayerDataSerializeable* playerData = nullptr;
};

class LevelSelectionMenuManager : public engine::Component {
  public:
    /// The live level list; the ad facade's routing delivers a level unlock to it.
    static inline LevelSelectionMenuManager* Instance = nullptr;

    MainMenuManager* menuManger = nullptr;
    std::vector<LevelUIController*> levelsList;

    LevelSelectionMenuManager();

    /// Bound to every level button with that button's controller.
    void onLevelClick(LevelUIController* LUIControllr);
    /// Bound to the watch-video button of the level-unlock pop-up.
    void UnlockLevelButtonClik();
    /// A rewarded video for the unlock was watched: the level after the last unlocked one
    /// opens and becomes the current one.
    void UnlockLevel();
    /// Starts the chosen level in environment 1.
    void SelectEnviornMent();

  protected:
    void onCreate() override;
    void onShow() override;
    void onDestroy() override;

  private:
    /// Run as the delayed call "LoadLevel".
    void LoadLevel();

    PlayerDataSerializeable* playerData = nullptr;
};

/// Every program reset puts these back to their start-up values.
inline const bool kLevelSelectionMenuManagerReset = engine::ProgramReset::add(
    "LevelSelectionMenuManager", {ENGINE_INITIAL(LevelSelectionMenuManager, Instance)});

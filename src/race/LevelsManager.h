// The level scene's list of levels: activates the one of the current run and keeps the lap
// bookkeeping of a lap race.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/render/components.h"

class Level;

class LevelsManager : public engine::Component {
  public:
    static inline LevelsManager* instance = nullptr;

    /// Entry n - 1 is level number n.
    std::vector<Level*> Levels;
    engine::GameObject* freeModeLevel = nullptr;
    /// Marks the checkpoint to aim for.
    engine::Material greenCheckPointMaterial;
    int currentLevelsNumbersOfLaps = 2;
    int totalVehicleReachedBeforePlayer = 0;
    int PlayerPosition = 0;
    int PlayerLaps = 0;

    bool ShowStoryCamera();
    void HideStoryCamera();
    /// The level of the current run (entry CurrentLevelNumber - 1), or nullptr.
    Level* currentLevel() const;

  protected:
    void onCreate() override;
    void onDestroy() override;
};

/// Every program reset puts these back to their start-up values.
inline const bool kLevelsManagerReset =
    engine::ProgramReset::add("LevelsManager", {ENGINE_INITIAL(LevelsManager, instance)});

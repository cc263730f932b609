// Default data for a new progress record, supplied by the menu scene as a component.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object.h"

/// One default vehicle: the same ten fields as PlayerCar.
struct DataContainerCar {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;
    int32_t UpgradePrice = 0;
    int32_t UpgradeLevel = 0;
    float Speed = 0;
    float Acceleration = 0;
    float Control = 0;
    float N2O = 0;
    bool isLocked = false;
    bool isFullyUpgraded = false;
};

struct PlayerEnvironmentDefaultData {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;
    bool isLocked = false;
};

class PlayerData : public engine::Component {
  public:
    int32_t PlayerGold = 100;
    int32_t PlayerCash = 100;
    int32_t CurrentPlayerLevel = 1;  ///< not used
    int32_t CurrentMode = 1;         ///< not used
    /// Number of levels.
    int32_t TotalLevels = 15;
    std::vector<DataContainerCar> CarsList;
    std::vector<PlayerEnvironmentDefaultData> envioronmentList;
};

// Default data for a new progress record, supplied by the menu scene as a component.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "state/PlayerDataSerializeable.h"

/// One default vehicle: the same ten fields as PlayerCar; memberwise::copy<PlayerCar> makes the
/// record's vehicle from it.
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

    /// PlayerCar's member table, which names these fields too.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        PlayerCar::members(self, visit);
    }
};
static_assert(memberwise::listsEveryField<DataContainerCar>(),
              "a DataContainerCar member is not in PlayerCar's table");
static_assert(memberwise::sameTable<DataContainerCar, PlayerCar>(),
              "DataContainerCar and PlayerCar must carry the same members with the same types");

/// One default environment: the same three fields as PlayerEnvironment; memberwise::copy
/// <PlayerEnvironment> makes the record's environment from it.
struct PlayerEnvironmentDefaultData {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;
    bool isLocked = false;

    /// PlayerEnvironment's member table, which names these fields too.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        PlayerEnvironment::members(self, visit);
    }
};
static_assert(memberwise::listsEveryField<PlayerEnvironmentDefaultData>(),
              "a PlayerEnvironmentDefaultData member is not in PlayerEnvironment's table");
static_assert(memberwise::sameTable<PlayerEnvironmentDefaultData, PlayerEnvironment>(),
              "PlayerEnvironmentDefaultData and PlayerEnvironment must carry the same members "
              "with the same types");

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

// The player's progress record: everything kept between runs of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One vehicle of the player's garage.
struct PlayerCar {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;   ///< gold
    int32_t UpgradePrice = 0;  ///< cash, per upgrade
    int32_t UpgradeLevel = 0;
    float Speed = 0;
    float Acceleration = 0;
    float Control = 0;
    float N2O = 0;
    bool isLocked = false;
    bool isFullyUpgraded = false;
    bool operator==(const PlayerCar&) const = default;
};

/// One environment (track set) and its lock state.
struct PlayerEnvironment {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;  ///< gold
    bool isLocked = false;
    bool operator==(const PlayerEnvironment&) const = default;
};

/// The save file's root object. Members in file order; the initial values are the record's own,
/// before seeding replaces the balances.
struct PlayerDataSerializeable {
    int32_t PlayerGold = 10000;
    int32_t PlayerCash = 100000;
    int32_t Rank = 1;
    int32_t xpoints = 0;
    std::vector<PlayerCar> CarsList;
    std::vector<int32_t> StarsList;  ///< best stars (0 to 3) per level
    std::vector<PlayerEnvironment> envioronmentList;
    int32_t CurrentSelectedVehicle = 1;
    int32_t CurrentMode = 1;
    int32_t CurrentEnvironment = 1;
    int32_t SelectedControl = 0;
    bool isSoundOn = true;
    bool isPromoClicked = false;
    int32_t currentSelectLevel = 1;
    bool isRateUSDone = false;
    bool isNotFirstTime = false;
    int32_t LastUnlockedLevel = 1;
    float BestTime = 500000;

    bool operator==(const PlayerDataSerializeable&) const = default;

    /// Entry n - 1 of a list belongs to number n; these return nullptr for numbers outside it.
    PlayerCar* car(int id);
    const PlayerCar* car(int id) const;
    PlayerCar* selectedCar() { return car(CurrentSelectedVehicle); }
    PlayerEnvironment* environment(int id);
    /// Stars of level `level` (from 1); 0 outside the list.
    int32_t starsOf(int level) const;
};

/// The record as one line of JSON: members under their field names, lists as arrays of numbers
/// or of objects with their own field names.
std::string toJson(const PlayerDataSerializeable& record);

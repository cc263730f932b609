/*
 * Owns the player's progress record: loads it, brings its selections into range, seeds a new one
 * and saves it. The first live controller becomes Instance, loads in onCreate() and survives scene
 * changes. Load() ends in one of three ways: the file is used as it is, the backup is used and
 * saved again, or a new record is built from the PlayerData component and saved. That component
 * must be attached before onCreate() runs.
 */
#include "state/PlayerDataController.h"

#include <algorithm>
#include <ctime>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/storage.h"
#include "state/PlayerData.h"
#include "state/record_file.h"
#include "state/save_file.h"

using engine::Storage;

void PlayerDataController::onCreate() {
    if (Instance && Instance != this && engine::isAlive(Instance->objectId())) {
        // The menu scene was loaded again: the record of this run already has its owner.
        gameObject().destroy();
        // Leaves before Load(), so a surplus controller neither reads nor writes the save file.
        return;
    }
    Instance = this;
    Load();
    engine::dontDestroyOnLoad(gameObject());
}

void PlayerDataController::onDestroy() {
    // A surplus controller is destroyed too, and must not clear the pointer to the real owner.
    if (Instance == this) Instance = nullptr;
}

std::string PlayerDataController::savePath() const {
    // No separator is added here, so fileName has to bring its own.
    return Storage::dataDir() + fileName;
}

bool PlayerDataController::loadFrom(const std::string& path, std::string& why) {
    auto bytes = Storage::readFile(path, 16u << 20);
    if (!bytes) {
        why = bytes.error();
        return false;
    }
    auto record = decodeSave(*bytes);
    if (!record) {
        why = record.error();
        return false;
    }
    // Reached after decoding has succeeded, so a bad file leaves the current record untouched when
    // the backup is tried next.
    playerData = std::move(*record);
    keepSelectionsInRange();
    return true;
}

void PlayerDataController::keepSelectionsInRange() {
    PlayerDataSerializeable& r = playerData;
    const PlayerData* defaults =
        defaultPlayerDataObject ? defaultPlayerDataObject->getComponent<PlayerData>() : nullptr;
    // Without default data, the number of star entries in the record serves as the level count.
    const int levels = defaults ? defaults->TotalLevels : static_cast<int>(r.StarsList.size());
    auto keep = [](const char* name, int32_t& value, int last) {
        // An empty list has no valid selection, so the value is left alone; std::clamp with an
        // upper bound below 1 would be undefined. With five vehicles, a saved 9 becomes 5 and a
        // saved 0 becomes 1.
        if (last < 1 || (value >= 1 && value <= last)) return;
        const int32_t was = value;
        value = std::clamp(value, 1, last);
        engine::log::warn(std::string("The save file selects ") + name + " " + std::to_string(was) +
                          ", which this game does not have; using " + std::to_string(value));
    };
    keep("vehicle", r.CurrentSelectedVehicle, static_cast<int>(r.CarsList.size()));
    keep("environment", r.CurrentEnvironment, static_cast<int>(r.envioronmentList.size()));
    keep("last unlocked level", r.LastUnlockedLevel, levels);
    keep("level", r.currentSelectLevel, levels);
}

void PlayerDataController::Load() {
    std::string path = savePath();
    if (!Storage::fileExists(path)) {
        LoadSaveDeafultData();
        return;
    }
    engine::log::info("Path " + Storage::dataDir() + fileName);
    // loadFrom() has already put the record in playerData when it succeeds, so the File case has
    // no more to do.
    switch (record_file::read(
        path,
        {"The save file", "Progress restored from the backup", "Starting a new progress record"},
        [this](const std::string& p, std::string& why) { return loadFrom(p, why); })) {
        case record_file::Source::File:
            return;
        case record_file::Source::Backup:
            Save();
            return;
        case record_file::Source::Neither:
            LoadSaveDeafultData();
            return;
    }
}

void PlayerDataController::LoadSaveDeafultData() {
    // Starts from an empty record, so vehicles and environments are not appended to those of an
    // earlier one.
    playerData = PlayerDataSerializeable{};
    PlayerData* defaults =
        defaultPlayerDataObject ? defaultPlayerDataObject->getComponent<PlayerData>() : nullptr;
    if (!defaults) {
        engine::log::error("No default player data in the scene; the new record has no vehicles");
    } else {
        playerData.PlayerCash = defaults->PlayerCash;
        playerData.PlayerGold = defaults->PlayerGold;
        // One zero per level, so 15 levels give fifteen entries. A negative count is raised to 0
        // first, since the cast to size_t would turn it into a huge length.
        playerData.StarsList.assign(static_cast<size_t>(std::max(defaults->TotalLevels, 0)), 0);
        for (const DataContainerCar& d : defaults->CarsList)
            playerData.CarsList.push_back(memberwise::copy<PlayerCar>(d));
        for (const PlayerEnvironmentDefaultData& e : defaults->envioronmentList)
            playerData.envioronmentList.push_back(memberwise::copy<PlayerEnvironment>(e));
    }
    Save();
}

// Replaces the file whole and keeps the one before as a backup, which Load() can fall back on. A
// failure is logged and not returned, so callers cannot tell; the record in memory stays as it is.
void PlayerDataController::Save() {
    engine::Status s =
        Storage::writeFileAtomic(savePath(), encodeSave(playerData), {.keepBackup = true});
    if (!s) engine::log::error("Could not save progress: " + s.error());
}

// Owner of the one live progress record and its save file "GameState.Gd".
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "state/PlayerDataSerializeable.h"

class PlayerDataController : public engine::Component {
  public:
    static inline PlayerDataController* Instance = nullptr;

    PlayerDataSerializeable playerData;
    /// The object carrying the PlayerData default data (used when seeding a new record).
    engine::Ref<engine::GameObject> defaultPlayerDataObject;

    /// Replaces playerData with the record in the save file, or seeds a new one when there is
    /// no file. A file that cannot be read (or holds another class) is kept aside under a new
    /// name; the backup is loaded if it reads, otherwise a new record is seeded.
    void Load();
    /// Writes playerData to the save file. The old file stays whole until the new one is
    /// complete, and is kept as "GameState.Gd.bak".
    void Save();

    /// Full path of the save file.
    std::string savePath() const;

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    void LoadSaveDeafultData();
    /// Loads a file into playerData; false (with the reason) if it cannot be used.
    bool loadFrom(const std::string& path, std::string& why);
    /// A record from elsewhere may select a vehicle, environment or level this game does not
    /// have: each such selection falls back to the nearest one it has, with a log line.
    void keepSelectionsInRange();

    std::string fileName = "/GameState.Gd";
};

/// Every program reset puts these back to their start-up values.
inline const bool kPlayerDataControllerReset = engine::ProgramReset::add(
    "PlayerDataController", {ENGINE_INITIAL(PlayerDataController, Instance)});

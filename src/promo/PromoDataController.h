// Owner of the promotion list and its file "Promodata.Gd", beside the progress record: loaded
// when the owner is created, seeded from the scene's default data when there is none, and kept
// across scene loads.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "promo/PromoDataSrialized.h"

class PromoDataController : public engine::Component {
  public:
    static inline PromoDataController* Instance = nullptr;

    /// The promotion list.
    PromoDataSrialized playerData;
    /// The object carrying the PromoData default data (used when seeding a new list).
    engine::Ref<engine::GameObject> defaultPlayerDataObject;

    /// Replaces playerData with the list in the file, or seeds a new one when there is no
    /// file. A file that cannot be read (or holds another class) is kept aside under a new
    /// name; the backup is loaded if it reads, otherwise a new list is seeded.
    void Load();
    /// Writes playerData to the file. The old file stays whole until the new one is complete,
    /// and is kept as "Promodata.Gd.bak".
    void Save();

    /// Full path of the promotion file.
    std::string savePath() const;

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    void LoadSaveDeafultData();
    /// Loads a file into playerData; false (with the reason) if it cannot be used.
    bool loadFrom(const std::string& path, std::string& why);

    std::string fileName = "/Promodata.Gd";
};

/// Every program reset puts these back to their start-up values.
inline const bool kPromoDataControllerReset = engine::ProgramReset::add(
    "PromoDataController", {ENGINE_INITIAL(PromoDataController, Instance)});

/*
 * Keeps one live owner of the promotion list across scene loads and moves the list between memory
 * and its file. Creation claims Instance and then loads: from the file, else from its backup, else
 * from the scene's defaults. The last two are saved at once. A failed save is only logged, and the
 * list in memory stays in use.
 */
#include "promo/PromoDataController.h"

#include <ctime>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/storage.h"
#include "promo/PromoData.h"
#include "promo/promo_file.h"
#include "state/record_file.h"

using engine::Storage;

void PromoDataController::onCreate() {
    // An Instance whose object is no longer alive does not count as an owner, so this component
    // then takes its place.
    if (Instance && Instance != this && engine::isAlive(Instance->objectId())) {
        // The menu scene was loaded again: the list of this run already has its owner.
        gameObject().destroy();
        return;
    }
    Instance = this;
    Load();
    engine::dontDestroyOnLoad(gameObject());
}

void PromoDataController::onDestroy() {
    // A duplicate that gives way to the first owner must not clear that owner's pointer.
    if (Instance == this) Instance = nullptr;
}

std::string PromoDataController::savePath() const {
    return Storage::dataDir() + fileName;
}

bool PromoDataController::loadFrom(const std::string& path, std::string& why) {
    auto bytes = Storage::readFile(path, 4u << 20);
    if (!bytes) {
        why = bytes.error();
        return false;
    }
    auto list = decodePromo(*bytes);
    if (!list) {
        why = list.error();
        return false;
    }
    // Assigned only after a complete decode, so a failed attempt leaves the current list
    // untouched.
    playerData = std::move(*list);
    return true;
}

void PromoDataController::Load() {
    std::string path = savePath();
    if (!Storage::fileExists(path)) {
        LoadSaveDeafultData();
        return;
    }
    engine::log::info("Path " + Storage::dataDir() + fileName);
    switch (record_file::read(
        path,
        {"The promotion file", "Promotion list restored from the backup",
         "Starting a new promotion list"},
        [this](const std::string& p, std::string& why) { return loadFrom(p, why); })) {
        case record_file::Source::File:
            return;
        case record_file::Source::Backup:
            // Writes the restored list back, so that the next start finds a main file again.
            Save();
            return;
        case record_file::Source::Neither:
            LoadSaveDeafultData();
            return;
    }
}

void PromoDataController::LoadSaveDeafultData() {
    playerData = PromoDataSrialized{};
    PromoData* defaults =
        defaultPlayerDataObject ? defaultPlayerDataObject->getComponent<PromoData>() : nullptr;
    if (!defaults) {
        engine::log::error("No default promotion data in the scene; the new list is empty");
    } else {
        for (const PromoDataScript& d : defaults->PromoListList)
            playerData.PromoListList.push_back(memberwise::copy<PromoDataSerializeableScript>(d));
    }
    Save();
}

void PromoDataController::Save() {
    engine::Status s =
        Storage::writeFileAtomic(savePath(), encodePromo(playerData), {.keepBackup = true});
    if (!s) engine::log::error("Could not save the promotion list: " + s.error());
}

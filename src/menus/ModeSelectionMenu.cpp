#include "menus/ModeSelectionMenu.h"

#include "ads/AdsManager.h"
#include "menus/MainMenuManager.h"
#include "platform/core/scene.h"
#include "state/MConstants.h"

namespace {

/// Starts loading the scene of environment 1, 2 or 3 in the background. A second press while a
/// load is on its way starts no second one: the level would be built twice.
void loadInBackground(int environment) {
    const std::string* scene = MConstants::environmentScene(environment);
    if (!scene || engine::SceneManager::loadPending()) return;
    engine::SceneManager::loadSceneAsync(*scene);
}

}  // namespace

void ModeSelectionMenu::onShow() {
    if (AdsManager::instance) AdsManager::instance->showChartBoostInterstial();
}

void ModeSelectionMenu::SelectMode(int id) {
    LoadLevel(id);
}

void ModeSelectionMenu::LoadLevel(int id) {
    MainMenuManager* nav = MainMenuManager::Instance;
    switch (id) {
        case 1:
            MConstants::CurrentGameMode = MConstants::GAME_MODES::FREE;
            if (nav) nav->showSubMenu(SubMenuNames::LOADING);
            loadInBackground(1);
            break;
        case 2:
            MConstants::CurrentGameMode = MConstants::GAME_MODES::LEVEL;
            if (nav) nav->showMenu(MenuNames::ENVIORNMENT_SELECTION);
            break;
        case 3:
            // Whatever mode and level the shared state holds: no pop-up, no change of mode.
            loadInBackground(3);
            break;
        default:
            break;
    }
}

/*
 * Switches on what the run is played in: the current level, or freeModeLevel in FREE mode. The
 * story camera methods use the same currentLevel lookup, so a number without a level makes them do
 * nothing.
 */
#include "race/LevelsManager.h"

#include "race/Level.h"
#include "state/MConstants.h"

void LevelsManager::onCreate() {
    instance = this;
    if (MConstants::CurrentGameMode != MConstants::GAME_MODES::FREE) {
        if (Level* level = currentLevel()) level->gameObject().setActive(true);
    } else if (freeModeLevel) {
        freeModeLevel->setActive(true);
    }
}

void LevelsManager::onDestroy() {
    // Another manager may have taken the slot since; its pointer must survive.
    if (instance == this) instance = nullptr;
}

Level* LevelsManager::currentLevel() const {
    int n = MConstants::CurrentLevelNumber;
    // With 10 levels, 1 to 10 give entries 0 to 9, while 0 and 11 give nullptr.
    if (n < 1 || n > static_cast<int>(Levels.size())) return nullptr;
    return Levels[static_cast<size_t>(n - 1)];
}

bool LevelsManager::ShowStoryCamera() {
    Level* level = currentLevel();
    if (!level || !level->storyCamera) return false;
    level->storyCamera->setActive(true);
    return true;
}

void LevelsManager::HideStoryCamera() {
    Level* level = currentLevel();
    if (level && level->storyCamera) level->storyCamera->setActive(false);
}

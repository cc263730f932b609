#include "race/BriefingText.h"

#include "platform/ui/widgets.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "state/MConstants.h"

void BriefingText::onShow() {
    auto* text = getComponent<engine::ui::Label>();
    LevelsManager* levels = LevelsManager::instance;
    const Level* level = levels ? levels->currentLevel() : nullptr;
    // Free driving has a word of its own, whichever level's camera opened the briefing.
    if (levels && levels->freeModeLevel &&
        MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE)
        level = levels->freeModeLevel->getComponent<Level>();
    if (text && level) text->text = level->briefing;
}
